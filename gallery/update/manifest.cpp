/*
 * Loads the manifest from disk, renders it as text and replaces it, and holds the naming rule that
 * reader and writer share. Reading checks the file's type and size before loading it, then hands
 * the bytes to ParseManifest. Writing gathers the records and their distinct recipes first, then
 * emits the text in one pass. Both sides accept a name only if NormalOutputName leaves it
 * unchanged, so the writer drops names the reader would refuse.
 */
#include "gallery/update/manifest.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "gallery/update/json_text.h"
#include "gallery/update/manifest_internals.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

using nlohmann::json;

// A manifest larger than this is refused unread: no unbounded allocation.
constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;

// Strict dump() throws on bytes that are not UTF-8, so the attempt itself is the test.
bool IsUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace

// The empty test is needed because NormalOutputName returns an empty name unchanged.
bool IsRecordableName(const std::string& name) { return !name.empty() && NormalOutputName(name) == name; }

void ManifestDamaged(const std::string& path, const std::string& why) {
    throw EManifestError("Záznam galerie \"" + path + "\" je poškozený (" + why +
                         "); smažte ho, nebo spusťte galerie-cli bez --update");
}

void ManifestFromANewerVersion(const std::string& path) {
    throw ENewerManifest("Záznam galerie \"" + path +
                         "\" je z novější verze programu; aktualizujte galerie-cli, nebo spusťte "
                         "galerie-cli bez --update");
}

std::string NormalOutputName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
    // Works on the text alone, without touching the disk: "/a/./b.jpg" becomes "a/b.jpg", and
    // "a/../../b.jpg" becomes "../b.jpg", which the loop below rejects.
    const std::filesystem::path normal = std::filesystem::path(name).relative_path().lexically_normal();
    for (const auto& part : normal)
        if (part == "..") return {};
    std::string text = normal.string();
    if (text.empty() || text == "." || text.back() == '/' || text == kManifestName || text == kGalleryLockName)
        return {};
    return text;
}

std::optional<TManifest> ReadManifest(const std::string& outputFolder) {
    const std::string path = outputFolder + kManifestName;
    struct stat st {};
    // A link is not followed, so one standing here is refused as no regular file.
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) ManifestDamaged(path, "není to soubor");
    if (st.st_size > kMaxManifestBytes) ManifestDamaged(path, "příliš velký");
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const Exception& e) {
        throw EManifestError(e.what());
    }
    return ParseManifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
}

// Written piece by piece (json_text.h): the manifest is written on every way out of an
// update, also when it ran out of memory.
std::string ManifestText(const TManifest& manifest) {
    std::vector<const std::string*> recipes;
    std::map<std::string, std::size_t> recipeIndex;
    std::vector<std::pair<const TOutputRecord*, std::size_t>> outputs;  // with its recipe's index
    for (const auto& rec : manifest.outputs) {
        if (!IsRecordableName(rec.name) || !IsUtf8(rec.name)) continue;
        // The index is the recipe's position in order of first use: recipes A, B, A give 0, 1, 0.
        // Names are filtered beforehand, so a skipped record adds no recipe.
        auto [at, added] = recipeIndex.try_emplace(rec.recipe, recipes.size());
        if (added) recipes.push_back(&rec.recipe);
        outputs.emplace_back(&rec, at->second);
    }
    TJsonText text(1);
    text.OpenObject();
    // Keys go out in alphabetical order here and in each record, as TJsonText expects from its
    // caller.
    text.Key("format");
    text.Integer(kManifestFormat);
    text.Key("outputs");
    text.OpenArray();
    for (const auto& [rec, recipe] : outputs) {
        text.OpenObject();
        text.Key("file");
        text.String(rec->name);
        text.Key("hash");
        text.String(rec->hash);
        text.Key("recipe");
        text.Integer(static_cast<long long>(recipe));
        text.Key("source");
        text.String(rec->source);
        text.Close();
    }
    text.Close();
    text.Key("pending");
    text.OpenArray();
    for (const auto& name : manifest.pending)
        if (IsRecordableName(name) && IsUtf8(name)) text.String(name);
    text.Close();
    text.Key("recipes");
    text.OpenArray();
    // Written in index order, since the numbers in "outputs" are positions in this array; text
    // that is not JSON throws here.
    for (const std::string* recipe : recipes) text.Compact(*recipe);
    text.Close();
    text.Close();
    return text.Text() + "\n";
}

void WriteManifest(const std::string& outputFolder, const TManifest& manifest) {
    TReplaceFile file(outputFolder + kManifestName);
    // An exception while building or writing the text skips Commit.
    file.Write(ManifestText(manifest));
    file.Commit();
}

}  // namespace galerie
