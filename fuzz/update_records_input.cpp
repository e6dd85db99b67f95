// One input of update_records_fuzz: the bytes as a gallery's manifest and as the hash
// cache. Each reader must give what reading the whole document first and then looking at
// it gives (a reference written that way, kept here), unless the text nests deeper than
// the limit: then the manifest is refused as damaged and the cache is no cache. An
// accepted manifest must be read back the same from the text the program writes for it.
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/json_bounds.h"
#include "gallery/update/manifest.h"
#include "gallery/update/source_hash_cache_file.h"

namespace galerie::fuzz {

namespace {

using galerie::TManifest;
using nlohmann::json;

// Given to ParseManifest and spelled out in the reference's own messages, so that CheckManifest
// can compare the two errors as whole strings.
const std::string kPath = "web/galerie-manifest.json";
// Exact as a double, which the largest 64-bit integer is not; range tests therefore take -2^63
// itself and stop short of 2^63.
constexpr double kTwoTo63 = 9223372036854775808.0;

// The deepest nesting of arrays and objects, strings skipped; enough for a text that a
// reader refused as too deep, which holds that nesting before anything it could not read.
int NestingOf(std::string_view text) {
    // In `[{"a":"]["}]` the depth goes 1, 2, then back to 0, and the brackets inside the string
    // count for nothing, so the result is 2.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// get<long long>() where it is defined; a fraction out of range is out of every range.
long long ReferenceIndex(const json& value) {
    // Converting a double outside the 64-bit range is undefined, so such a value becomes -1, which
    // the caller refuses as out of range. Others are cut toward zero: 1.9 is recipe 1.
    if (value.is_number_float()) {
        const double v = value.get<double>();
        return v >= -kTwoTo63 && v < kTwoTo63 ? static_cast<long long>(v) : -1;
    }
    return value.get<long long>();
}

// The reason stands in parentheses because Says looks for it in that form. The rest must match the
// program's wording to the letter.
[[noreturn]] void ReferenceDamaged(const std::string& why) {
    throw galerie::EManifestError("Záznam galerie \"" + kPath + "\" je poškozený (" + why +
                                  "); smažte ho, nebo spusťte galerie-cli bez --update");
}

// A name must already be in its normal form: one that NormalOutputName would change is refused,
// not corrected.
bool ReferenceRecordable(const std::string& name) { return !name.empty() && galerie::NormalOutputName(name) == name; }

// The first check that fails decides the message, and CheckManifest compares messages, so the
// order of the checks matters as much as the checks. A missing key or a wrong type throws a
// json::exception, which ReferenceManifest turns into "neplatný obsah".
TManifest ReferenceManifestOf(const json& j) {
    if (!j.is_object() || !j.contains("format") || !j["format"].is_number_integer()) ReferenceDamaged("chybí formát");
    const auto format = j["format"].get<long long>();
    // Decided before the other keys are looked at, so a format 2 manifest counts as newer even
    // when it has no recipes; 0 or a negative format is damaged instead.
    if (format > 1)
        throw galerie::ENewerManifest("Záznam galerie \"" + kPath +
                                      "\" je z novější verze programu; aktualizujte galerie-cli, nebo spusťte "
                                      "galerie-cli bez --update");
    if (format != 1) ReferenceDamaged("neznámý formát");
    std::vector<std::string> recipes;
    // Iterating a json value visits an object's values as well as an array's elements, and null
    // has none, so `"recipes": null` reads as an empty list.
    for (const json& r : j.at("recipes")) {
        if (!r.is_object()) ReferenceDamaged("předpis není objekt");
        recipes.push_back(r.dump());
    }
    TManifest m;
    for (const json& o : j.at("outputs")) {
        galerie::TOutputRecord rec{
            o.at("file").get<std::string>(), o.at("hash").get<std::string>(), o.at("source").get<std::string>(), {}};
        const long long index = ReferenceIndex(o.at("recipe"));
        if (index < 0 || index >= static_cast<long long>(recipes.size())) ReferenceDamaged("předpis mimo rozsah");
        // The record holds the recipe's text, not its index, so comparing outputs does not depend
        // on how the recipes are numbered.
        rec.recipe = recipes[static_cast<std::size_t>(index)];
        if (!ReferenceRecordable(rec.name)) ReferenceDamaged("neplatné jméno souboru");
        if (!galerie::IsContentHash(rec.hash) || !galerie::IsContentHash(rec.source))
            ReferenceDamaged("neplatný otisk");
        m.outputs.push_back(std::move(rec));
    }
    for (const json& p : j.at("pending")) {
        const auto name = p.get<std::string>();
        if (!ReferenceRecordable(name)) ReferenceDamaged("neplatné jméno souboru");
        m.pending.insert(name);
    }
    return m;
}

// Holds either a manifest or an error text, so that the program's reading and the reference's can
// be compared field by field.
struct TManifestOutcome {
    std::optional<TManifest> manifest;
    std::string error;  // when refused
    bool newer = false;
};

// Two try blocks are needed: an exception thrown inside a handler is not caught by the other
// handlers of the same try, so the damaged error raised for a json::exception has to reach the
// outer ones.
TManifestOutcome ReferenceManifest(std::string_view text) {
    try {
        try {
            return {ReferenceManifestOf(json::parse(text.begin(), text.end())), {}, false};
        } catch (const json::exception&) {
            ReferenceDamaged("neplatný obsah");
        }
    } catch (const galerie::ENewerManifest& e) {
        return {std::nullopt, e.what(), true};
    } catch (const galerie::EManifestError& e) {
        return {std::nullopt, e.what(), false};
    }
}

// Only the two manifest errors count as a refusal; any other exception leaves the target uncaught
// and ends the fuzz run as a crash.
TManifestOutcome ProgramManifest(std::string_view text) {
    try {
        return {galerie::ParseManifest(text, kPath), {}, false};
    } catch (const galerie::ENewerManifest& e) {
        return {std::nullopt, e.what(), true};
    } catch (const galerie::EManifestError& e) {
        return {std::nullopt, e.what(), false};
    }
}

bool Says(const TManifestOutcome& outcome, const std::string& reason) {
    return outcome.error.find("(" + reason + ")") != std::string::npos;
}

// Refusals for depth and size are settled first, because the reference knows neither limit and
// would report something else. Only then are acceptance, messages and contents compared.
std::string CheckManifest(std::string_view text) {
    const TManifestOutcome got = ProgramManifest(text);
    if (!got.manifest && got.error.find("Záznam galerie \"" + kPath + "\"") != 0)
        return "the manifest's error does not name it: " + got.error;
    // Nesting exactly at the limit is still allowed.
    const bool tooDeep = NestingOf(text) > galerie::kMaxJsonDepth;
    if (Says(got, "příliš hluboké vnoření")) {
        if (!tooDeep) return "a manifest within the nesting limit refused as too deep";
        return {};
    }
    // A newer version's format, read before the nesting went too deep: whatever follows.
    if (got.newer && tooDeep) return {};
    if (Says(got, "příliš velký")) return {};  // the budget: beyond what the reference could hold
    const TManifestOutcome expected = ReferenceManifest(text);
    if (got.manifest.has_value() != expected.manifest.has_value())
        return got.manifest ? "a manifest accepted that the reference refuses: " + expected.error
                            : "a manifest refused that the reference accepts: " + got.error;
    if (!got.manifest) {
        if (got.error != expected.error)
            return "refused with \"" + got.error + "\", the reference \"" + expected.error + "\"";
        if (got.newer != expected.newer) return "a newer version's manifest told apart wrongly";
        return {};
    }
    if (got.manifest->outputs != expected.manifest->outputs || got.manifest->pending != expected.manifest->pending)
        return "a manifest read otherwise than the reference reads it";
    // The round trip starts from the parsed manifest, so the layout of the input plays no part in
    // it.
    const TManifestOutcome again = ProgramManifest(galerie::ManifestText(*got.manifest));
    if (!again.manifest) return "the written manifest refused: " + again.error;
    if (again.manifest->outputs != got.manifest->outputs || again.manifest->pending != got.manifest->pending)
        return "the written manifest read back otherwise";
    return {};
}

// Unlike ReferenceIndex, this cannot use -1 for a value out of range, since a negative stamp part
// is accepted as it is.
std::optional<long long> ReferenceStampPart(const json& value) {
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!(v >= -kTwoTo63 && v < kTwoTo63)) return std::nullopt;
        return static_cast<long long>(v);
    }
    return value.get<long long>();
}

// The photograph's header kept beside its hash: all three numbers, in their ranges, or none.
std::optional<galerie::TSourceHeader> ReferenceHeader(const json& e) {
    long long values[3] = {};
    const char* keys[] = {"width", "height", "orientation"};
    for (int i = 0; i < 3; ++i) {
        if (!e.contains(keys[i])) return std::nullopt;
        const json& value = e.at(keys[i]);
        // A string here would make the conversion throw, and ReferenceCache would then drop the
        // whole cache; checking the type first loses only this header.
        if (!value.is_number() && !value.is_boolean()) return std::nullopt;
        const auto number = ReferenceStampPart(value);
        if (!number) return std::nullopt;
        values[i] = *number;
    }
    // Checked while still 64 bits wide, before the casts to int could cut a larger number down to
    // one that looks valid.
    if (values[0] < 0 || values[0] > 0x7fffffff || values[1] < 0 || values[1] > 0x7fffffff || values[2] < 0 ||
        values[2] > 255)
        return std::nullopt;
    return galerie::TSourceHeader{static_cast<int>(values[0]), static_cast<int>(values[1]),
                                  static_cast<int>(values[2])};
}

// Damage costs as much as its place: unreadable JSON, a missing key or a stamp out of range
// empties the whole cache, a malformed hash skips one file, and a bad header leaves its entry
// without one.
galerie::TCachedHashes ReferenceCache(std::string_view text) {
    galerie::TCachedHashes entries;
    try {
        const json j = json::parse(text.begin(), text.end());
        const json& format = j.at("format");
        if (format.is_number_float()) {
            const double v = format.get<double>();
            // The cast cuts toward zero, so 1.5 counts as format 1, and the open lower bound
            // admits -2147483648.5, which still fits an int.
            if (!(v > -2147483649.0 && v < 2147483648.0) || static_cast<int>(v) != 1) return {};
        } else if (format.get<int>() != 1) {
            return {};
        }
        for (const auto& [file, e] : j.at("files").items()) {
            const auto size = ReferenceStampPart(e.at("size")), mtime = ReferenceStampPart(e.at("mtime")),
                       ctime = ReferenceStampPart(e.at("ctime")), inode = ReferenceStampPart(e.at("inode")),
                       device = ReferenceStampPart(e.at("device"));
            const auto hash = e.at("hash").get<std::string>();
            // Tested before the hash, so an entry with both a stamp out of range and a malformed
            // hash empties the cache instead of being skipped.
            if (!size || !mtime || !ctime || !inode || !device) return {};
            if (!galerie::IsContentHash(hash)) continue;
            entries[file] = {{*size, *mtime, *ctime, *inode, *device}, hash, ReferenceHeader(e)};
        }
    } catch (const json::exception&) {
        return {};
    }
    return entries;
}

// A refused cache and one without entries both come back empty, so beyond the limit emptiness is
// all that can be checked.
std::string CheckCache(std::string_view text) {
    const galerie::TCachedHashes got = galerie::ParseSourceHashCache(text);
    if (NestingOf(text) > galerie::kMaxJsonDepth) {
        if (!got.empty()) return "a cache nested beyond the limit was read";
        return {};
    }
    if (got != ReferenceCache(text)) return "a cache read otherwise than the reference reads it";
    return {};
}

}  // namespace

// Both readers get the same bytes, and the first fault found is returned; an empty string means
// none. The view carries its length, so NUL bytes are part of the text.
std::string CheckUpdateRecordsInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::string fault = CheckManifest(text); !fault.empty()) return fault;
    return CheckCache(text);
}

}  // namespace galerie::fuzz
