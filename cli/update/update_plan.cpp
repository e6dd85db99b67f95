#include "cli/update/update_plan.h"

#include <sys/stat.h>

#include <cctype>
#include <filesystem>

#include "cli/update/content_hash.h"
#include "platform/replace_file.h"

namespace galerie::cli {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string KeyOf(const TOutputRecord& r) { return r.source + ' ' + r.recipe; }

// True for the name of a file written beside `target` and not renamed onto it yet.
bool IsTemporaryOf(const std::string& name, const std::string& target) {
    const std::string start = target + kTemporaryFileMarker;
    if (name.size() != start.size() + kTemporarySuffixDigits || !name.starts_with(start)) return false;
    for (std::size_t i = start.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The temporary files that a run stopped by a power failure left beside the names it was
// writing: the program's own, holding a private photograph under a name no page links.
std::vector<std::string> LeftTemporaries(const std::string& outputFolder, const std::set<std::string>& pending) {
    std::map<std::filesystem::path, std::set<std::string>> targetsOfFolder;
    for (const auto& name : pending) {
        const std::filesystem::path path(name);
        targetsOfFolder[path.parent_path()].insert(path.filename().string());
    }
    std::vector<std::string> left;
    for (const auto& [folder, targets] : targetsOfFolder) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(outputFolder + folder.string(), ec)) {
            const std::string file = entry.path().filename().string();
            const auto marker = file.rfind(kTemporaryFileMarker);
            if (marker == std::string::npos || !targets.count(file.substr(0, marker))) continue;
            if (IsTemporaryOf(file, file.substr(0, marker)) && IsRegularFile(entry.path().string()))
                left.push_back((folder / file).string());
        }
    }
    return left;
}

}  // namespace

TOwnedFiles FindOwnedFiles(const std::string& outputFolder, const TManifest& manifest) {
    TOwnedFiles found;
    std::map<std::string, std::string> hashOfName;  // each file read once, "" when it is not there
    for (const auto& rec : manifest.outputs) {
        auto [at, added] = hashOfName.try_emplace(rec.name);
        if (added) {
            const std::string path = outputFolder + rec.name;
            try {
                if (IsRegularFile(path)) at->second = HashFileContent(path);
            } catch (const std::exception&) {
                // unreadable: not recognisably ours
            }
        }
        if (!at->second.empty() && at->second == rec.hash) {
            found.verified.push_back(rec);
            found.owned.insert(rec.name);
        }
    }
    for (const auto& name : manifest.pending)
        if (IsRegularFile(outputFolder + name)) found.owned.insert(name);
    for (const auto& name : LeftTemporaries(outputFolder, manifest.pending)) found.owned.insert(name);
    return found;
}

TUpdatePlan PlanUpdate(const std::vector<TWantedOutput>& wanted, const TOwnedFiles& owned) {
    // The files there are now: by name, the keys they serve; by key, the names that serve it.
    std::map<std::string, std::set<std::string>> keysOfName;
    std::map<std::string, std::vector<std::string>> namesOfKey;
    std::map<std::string, std::string> hashOfName;
    for (const auto& rec : owned.verified) {
        if (keysOfName[rec.name].insert(KeyOf(rec)).second) namesOfKey[KeyOf(rec)].push_back(rec.name);
        hashOfName[rec.name] = rec.hash;
    }

    TUpdatePlan plan;
    std::set<std::string> wantedNames, taken;  // taken: files that stay or move, never a move's source again
    std::vector<bool> settled(wanted.size(), false);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const TWantedOutput& w = wanted[i];
        if (!w.name.empty()) wantedNames.insert(w.name);
        if (!w.Reusable()) continue;
        const auto keys = keysOfName.find(w.name);
        if (keys != keysOfName.end() && keys->second.count(w.Key()) && taken.insert(w.name).second) {
            plan.inPlace.push_back(i);
            settled[i] = true;
        }
    }
    // Moves: a file whose own name gets other content (or none) goes where its key is wanted.
    std::map<std::string, std::string> finalNameOfKey;  // a settled output of each key, for copies
    for (std::size_t i : plan.inPlace) finalNameOfKey.try_emplace(wanted[i].Key(), wanted[i].name);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const TWantedOutput& w = wanted[i];
        if (settled[i] || !w.Reusable()) continue;
        const auto names = namesOfKey.find(w.Key());
        if (names == namesOfKey.end()) continue;
        for (const std::string& from : names->second) {
            if (taken.count(from)) continue;
            taken.insert(from);
            plan.moves.push_back({from, w.name, hashOfName[from], i});
            finalNameOfKey.try_emplace(w.Key(), w.name);
            settled[i] = true;
            break;
        }
    }
    // The same photograph more than once: a copy of the output that is settled already.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const TWantedOutput& w = wanted[i];
        if (settled[i]) continue;
        const auto twin = w.Reusable() ? finalNameOfKey.find(w.Key()) : finalNameOfKey.end();
        if (twin != finalNameOfKey.end() && twin->second != w.name) {
            plan.copies.push_back({twin->second, w.name, hashOfName[*namesOfKey[w.Key()].begin()], i});
            continue;
        }
        plan.convert.push_back(i);
    }
    // Whatever the program made that no output keeps and no move takes away.
    for (const std::string& name : owned.owned)
        if (!wantedNames.count(name) && !taken.count(name)) plan.deletions.push_back(name);
    return plan;
}

}  // namespace galerie::cli
