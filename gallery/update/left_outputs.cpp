#include "gallery/update/left_outputs.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>

#include "gallery/gallery.h"
#include "gallery/gallery_defaults.h"
#include "gallery/update/image_name.h"

namespace galerie {

namespace {

// An image name's folder (with its "/", or empty) and prefix.
using TNamePattern = std::pair<std::string, std::string>;

// The pattern a name was made by, when ImageStem and an output's ending give exactly it.
std::optional<TNamePattern> PatternOf(const std::string& name) {
    const std::optional<TImageName> image = ParseImageName(name);
    if (!image) return std::nullopt;
    const std::size_t slash = image->pattern.rfind('/');
    const std::size_t folderEnd = slash == std::string::npos ? 0 : slash + 1;
    return TNamePattern{image->pattern.substr(0, folderEnd), image->pattern.substr(folderEnd)};
}

// True when the program names an image of some list position exactly so under the pattern.
bool Matches(const std::string& file, const std::string& prefix) {
    if (!file.starts_with(prefix)) return false;
    for (const TOutputImage& image : kOutputImages) {
        const std::string ending(image.nameSuffix);
        if (file.size() <= prefix.size() + ending.size() || !file.ends_with(ending)) continue;
        const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - ending.size());
        if (digits.size() < 3 || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int position = std::stoi(digits);
        if (position >= 1 && ImageStem(prefix, position) + ending == file) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> LeftOutputFiles(const TFolderBeneath& folder, const std::string& imageFolder,
                                         const std::string& prefix, const TManifest& recorded, const TOwnedFiles& owned,
                                         const std::vector<TWantedOutput>& wanted,
                                         const std::function<bool(const std::string&)>& isSourcePhotograph) {
    std::set<TNamePattern> patterns;
    // The current pattern in the one spelling the records use.
    if (const auto current = PatternOf(NormalOutputName(imageFolder + ImageStem(prefix, 1) + kDisplayNameSuffix)))
        patterns.insert(*current);
    for (const auto& record : recorded.outputs)
        if (const auto pattern = PatternOf(record.name)) patterns.insert(*pattern);
    for (const auto& name : recorded.pending)
        if (const auto pattern = PatternOf(name)) patterns.insert(*pattern);

    // A pending name whose file no record knows is left too: an update keeps the left
    // files it names pending, so that their pattern is known when the user adopts them.
    std::set<std::string> taken(owned.owned.begin(), owned.owned.end());
    for (const auto& w : wanted) taken.insert(w.name);
    std::set<std::string> left;
    for (const auto& [imageDir, imagePrefix] : patterns) {
        const std::string listed = imageDir.empty() ? imageDir : imageDir.substr(0, imageDir.size() - 1);
        for (const std::string& file : folder.List(listed)) {
            const std::string name = imageDir + file;
            if (taken.count(name) || !Matches(file, imagePrefix)) continue;
            if (folder.IsRegularFile(name) && !isSourcePhotograph(folder.Path() + name)) left.insert(name);
        }
    }
    return {left.begin(), left.end()};
}

int RecordedFilesNotWritten(const TFolderBeneath& folder, const TManifest& recorded,
                            const std::vector<TWantedOutput>& wanted) {
    std::set<std::string> wantedNames;
    for (const auto& w : wanted) wantedNames.insert(w.name);
    std::set<std::string> left;
    for (const auto& record : recorded.outputs)
        if (!wantedNames.count(record.name) && folder.IsRegularFile(record.name)) left.insert(record.name);
    return static_cast<int>(left.size());
}

}  // namespace galerie
