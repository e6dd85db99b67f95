#include "gallery/update/update_plan.h"

#include <filesystem>

#include "gallery/gallery_defaults.h"
#include "gallery/update/content_hash.h"
#include "gallery/update/image_name.h"
#include "gallery/update/left_temporaries.h"
#include "platform/replace_file.h"

namespace galerie {

namespace {

std::string KeyOf(const TOutputRecord& r) { return r.source + ' ' + r.recipe; }

// The content hash of a regular file below the folder; "" for anything else or a file
// that cannot be read.
std::string HashBelow(const TFolderBeneath& folder, const std::string& name) {
    const TFileDescriptor file = folder.OpenRegularForReading(name);
    if (file.Get() < 0) return {};
    try {
        return HashOpenFile(file.Get(), folder.Path() + name);
    } catch (const std::exception&) {
        return {};  // unreadable: not recognisably ours
    }
}

}  // namespace

bool IsOutputImageName(const std::string& name) {
    const std::string file = std::filesystem::path(name).filename().string();
    for (const TOutputImage& image : kOutputImages) {
        const std::string ending(image.nameSuffix);
        if (file.size() <= ending.size() || !file.ends_with(ending)) continue;
        if (TrailingDigits(std::string_view(file).substr(0, file.size() - ending.size())) >= 3) return true;
    }
    return false;
}

bool IsOutputFileName(const std::string& name) {
    const auto marker = name.rfind(kTemporaryFileMarker);
    if (marker != std::string::npos && IsTemporaryNameOf(name, name.substr(0, marker)))
        return IsOutputImageName(name.substr(0, marker));
    return IsOutputImageName(name);
}

TOwnedFiles FindOwnedFiles(const TFolderBeneath& folder, const TManifest& manifest,
                           const std::function<bool(const std::string&)>& isSourcePhotograph,
                           const std::set<std::string>& writtenNames) {
    TOwnedFiles found;
    std::map<std::string, std::string> hashOfName;  // each file read once, "" when it is not ours to take
    auto hashOf = [&](const std::string& name) -> const std::string& {
        auto [at, added] = hashOfName.try_emplace(name);
        if (added && IsOutputFileName(name) && !isSourcePhotograph(folder.Path() + name))
            at->second = HashBelow(folder, name);
        return at->second;
    };
    for (const auto& rec : manifest.outputs) {
        const std::string& hash = hashOf(rec.name);
        if (!hash.empty() && hash == rec.hash) {
            found.verified.push_back(rec);
            found.owned.insert(rec.name);
        }
    }
    for (const auto& name : manifest.pending)
        if (!found.owned.count(name) && folder.IsRegularFile(name)) found.unknown.push_back(name);
    // A temporary that holds a recorded output is kept for reuse; any other is a leftover.
    std::set<std::string> targets = writtenNames;
    targets.insert(manifest.pending.begin(), manifest.pending.end());
    for (const auto& rec : manifest.outputs) targets.insert(rec.name);
    for (const auto& name : LeftByTheProgram(folder, targets, isSourcePhotograph))
        if (!found.owned.count(name)) found.leftovers.push_back(name);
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

}  // namespace galerie
