/*
 * Finds temporary files left beside the targets they were meant to become. LeftTemporaries groups
 * the targets by folder and matches each listed file against them; LeftByTheProgram narrows that
 * result to images and run records, leaving out source photographs. Names are only returned here,
 * and no file is changed.
 */
#include "gallery/update/left_temporaries.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "gallery/update/manifest.h"
#include "gallery/update/update_plan.h"
#include "platform/replace_file.h"

namespace galerie {

// The length must fit exactly and upper-case hex digits are refused, so a file that merely begins
// like a temporary does not match.
bool IsTemporaryNameOf(const std::string& name, const std::string& target) {
    const std::string start = target + kTemporaryFileMarker;
    if (name.size() != start.size() + kTemporarySuffixDigits || !name.starts_with(start)) return false;
    for (std::size_t i = start.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

std::vector<std::string> LeftTemporaries(const TFolderBeneath& folder, const std::set<std::string>& targets) {
    // Each folder is listed once, however many targets lie in it.
    std::map<std::filesystem::path, std::set<std::string>> targetsOfFolder;
    for (const auto& name : targets) {
        if (name.empty()) continue;
        const std::filesystem::path path(name);
        // A target "a/x.jpg" is kept as "x.jpg" under "a"; one without a folder goes under the
        // empty path.
        targetsOfFolder[path.parent_path()].insert(path.filename().string());
    }
    std::vector<std::string> left;
    for (const auto& [parent, files] : targetsOfFolder) {
        for (const std::string& file : folder.List(parent.string())) {
            // The last marker is taken, so a target whose own name contains the marker is still
            // split at the right place.
            const auto marker = file.rfind(kTemporaryFileMarker);
            if (marker == std::string::npos) continue;
            const std::string target = file.substr(0, marker);
            if (!files.count(target) || !IsTemporaryNameOf(file, target)) continue;
            // Joined with its folder again, so the name is relative to the output folder, as the
            // targets are.
            const std::string name = (parent / file).string();
            if (folder.IsRegularFile(name)) left.push_back(name);
        }
    }
    return left;
}

std::set<std::string> RunRecordNames() { return {kManifestName, "index.htm"}; }

std::vector<std::string> LeftByTheProgram(const TFolderBeneath& folder, const std::set<std::string>& targets,
                                          const std::function<bool(const std::string&)>& isSourcePhotograph) {
    const std::set<std::string> records = RunRecordNames();
    std::vector<std::string> left;
    for (const auto& name : LeftTemporaries(folder, targets)) {
        // LeftTemporaries returns only names that hold the marker, so the search cannot fail.
        const std::string target = name.substr(0, name.rfind(kTemporaryFileMarker));
        // Being among the targets is not enough: the target must also have the form of an output
        // image or be a run record.
        if ((IsOutputImageName(target) || records.count(target)) && !isSourcePhotograph(folder.Path() + name))
            left.push_back(name);
    }
    return left;
}

}  // namespace galerie
