#include "cli/update/manifest.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/update/content_hash.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace galerie::cli {

namespace {

using nlohmann::json;

constexpr int kManifestFormat = 1;
// A manifest larger than this is refused unread: no unbounded allocation.
constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;

[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
    throw EManifestError("Záznam galerie \"" + path + "\" je poškozený (" + why +
                         "); smažte ho, nebo spusťte galerie-cli bez --update");
}

bool IsUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// A name as the manifest may hold it: already in its one spelling.
bool IsRecordableName(const std::string& name) { return !name.empty() && NormalOutputName(name) == name; }

TManifest Parse(const json& j, const std::string& path) {
    if (!j.is_object() || !j.contains("format") || !j["format"].is_number_integer()) Damaged(path, "chybí formát");
    const auto format = j["format"].get<long long>();
    if (format > kManifestFormat)
        throw EManifestError("Záznam galerie \"" + path +
                             "\" je z novější verze programu; aktualizujte galerie-cli, nebo spusťte "
                             "galerie-cli bez --update");
    if (format != kManifestFormat) Damaged(path, "neznámý formát");

    std::vector<std::string> recipes;
    for (const json& r : j.at("recipes")) {
        if (!r.is_object()) Damaged(path, "předpis není objekt");
        recipes.push_back(r.dump());
    }
    TManifest m;
    for (const json& o : j.at("outputs")) {
        TOutputRecord rec{
            o.at("file").get<std::string>(), o.at("hash").get<std::string>(), o.at("source").get<std::string>(), {}};
        const auto index = o.at("recipe").get<long long>();
        if (index < 0 || index >= static_cast<long long>(recipes.size())) Damaged(path, "předpis mimo rozsah");
        rec.recipe = recipes[static_cast<std::size_t>(index)];
        if (!IsRecordableName(rec.name)) Damaged(path, "neplatné jméno souboru");
        if (!IsContentHash(rec.hash) || !IsContentHash(rec.source)) Damaged(path, "neplatný otisk");
        m.outputs.push_back(std::move(rec));
    }
    for (const json& p : j.at("pending")) {
        const auto name = p.get<std::string>();
        if (!IsRecordableName(name)) Damaged(path, "neplatné jméno souboru");
        m.pending.insert(name);
    }
    return m;
}

}  // namespace

std::string NormalOutputName(const std::string& name) {
    if (name.empty() || name.find('\0') != std::string::npos) return {};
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
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    if (!S_ISREG(st.st_mode)) Damaged(path, "není to soubor");
    if (st.st_size > kMaxManifestBytes) Damaged(path, "příliš velký");
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path);
    } catch (const Exception& e) {
        throw EManifestError(e.what());
    }
    try {
        return Parse(json::parse(bytes.begin(), bytes.end()), path);
    } catch (const json::exception&) {
        Damaged(path, "neplatný obsah");
    }
}

void WriteManifest(const std::string& outputFolder, const TManifest& manifest) {
    json recipes = json::array();
    std::map<std::string, std::size_t> recipeIndex;
    json outputs = json::array();
    for (const auto& rec : manifest.outputs) {
        if (!IsRecordableName(rec.name) || !IsUtf8(rec.name)) continue;
        auto [at, added] = recipeIndex.try_emplace(rec.recipe, recipes.size());
        if (added) recipes.push_back(json::parse(rec.recipe));
        outputs.push_back({{"file", rec.name}, {"hash", rec.hash}, {"source", rec.source}, {"recipe", at->second}});
    }
    json pending = json::array();
    for (const auto& name : manifest.pending)
        if (IsRecordableName(name) && IsUtf8(name)) pending.push_back(name);
    const json j = {{"format", kManifestFormat},
                    {"recipes", std::move(recipes)},
                    {"outputs", std::move(outputs)},
                    {"pending", std::move(pending)}};
    TReplaceFile file(outputFolder + kManifestName);
    file.Write(j.dump(1) + "\n");
    file.Commit();
}

}  // namespace galerie::cli
