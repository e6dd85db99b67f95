#include "gallery/update/manifest.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "gallery/update/manifest_internals.h"
#include "platform/files.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

using nlohmann::json;

// A manifest larger than this is refused unread: no unbounded allocation.
constexpr std::int64_t kMaxManifestBytes = std::int64_t{64} << 20;

bool IsUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace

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

std::string ManifestText(const TManifest& manifest) {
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
    return j.dump(1) + "\n";
}

void WriteManifest(const std::string& outputFolder, const TManifest& manifest) {
    TReplaceFile file(outputFolder + kManifestName);
    file.Write(ManifestText(manifest));
    file.Commit();
}

}  // namespace galerie
