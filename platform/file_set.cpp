#include "platform/file_set.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/files.h"

namespace galerie {

namespace {

namespace fs = std::filesystem;

// The absolute path with "." and ".." resolved, as SameFile compares paths of files that
// do not exist.
std::string NormalPath(const std::string& path) {
    std::error_code ec;
    return fs::absolute(path, ec).lexically_normal().string();
}

// The folder part of a path as written and its last name; false for a path whose last
// part names no entry of a folder (empty, ".", "..", or ending in a separator).
bool SplitEntry(const std::string& path, std::string& folder, std::string& name) {
    const fs::path p(path);
    name = p.filename().string();
    if (name.empty() || name == "." || name == "..") return false;
    folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    return true;
}

// The resolved path of a symbolic link, empty when it does not lead to a file.
std::string ResolvedLink(const std::string& path) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

}  // namespace

std::size_t TFileSet::TFileIdHash::operator()(const TFileId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.inode) ^ (std::hash<std::uint64_t>()(id.device) << 1);
}

std::size_t TFileSet::TEntryKeyHash::operator()(const TEntryKey& key) const noexcept {
    return TFileIdHash()(key.folder) ^ (std::hash<std::string>()(key.name) << 1);
}

TFileSet::TFileSet(std::vector<std::string> paths) : paths_(std::move(paths)) {
    // Most photographs share a few folders: each folder is looked at once.
    std::unordered_map<std::string, std::optional<TFileId>> folders;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const std::string& path = paths_[i];
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                // A link is the file it leads to, and that file's own entry is a key too.
                if (::stat(path.c_str(), &st) == 0) {
                    byFile_.emplace(TFileId{st.st_dev, st.st_ino}, i);
                    if (const std::string target = ResolvedLink(path); !target.empty())
                        AddEntryKey(target, i, folders);
                }
            } else {
                byFile_.emplace(TFileId{st.st_dev, st.st_ino}, i);
            }
        }
        byNormalPath_.emplace(NormalPath(path), i);
        AddEntryKey(path, i, folders);
    }
}

void TFileSet::AddEntryKey(const std::string& path, std::size_t index,
                           std::unordered_map<std::string, std::optional<TFileId>>& folders) {
    std::string folder, name;
    if (!SplitEntry(path, folder, name)) return;
    auto [known, added] = folders.try_emplace(folder);
    if (added) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) known->second = TFileId{st.st_dev, st.st_ino};
    }
    if (known->second) byEntry_.emplace(TEntryKey{*known->second, name}, index);
}

bool TFileSet::MatchesCandidate(const std::string& path, std::size_t index) const {
    return SameFile(path, paths_[index]);
}

bool TFileSet::Contains(const std::string& path) const {
    auto anyMatches = [&](auto range) {
        for (auto it = range.first; it != range.second; ++it)
            if (MatchesCandidate(path, it->second)) return true;
        return false;
    };
    auto entryMatches = [&](const std::string& entryPath) {
        std::string folder, name;
        struct stat st {};
        if (!SplitEntry(entryPath, folder, name) || ::stat(folder.c_str(), &st) != 0) return false;
        return anyMatches(byEntry_.equal_range(TEntryKey{TFileId{st.st_dev, st.st_ino}, name}));
    };

    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        bool isFile = true;
        if (S_ISLNK(st.st_mode)) {
            isFile = ::stat(path.c_str(), &st) == 0;
            if (const std::string target = ResolvedLink(path); !target.empty() && entryMatches(target)) return true;
        }
        if (isFile && anyMatches(byFile_.equal_range(TFileId{st.st_dev, st.st_ino}))) return true;
    }
    return anyMatches(byNormalPath_.equal_range(NormalPath(path))) || entryMatches(path);
}

}  // namespace galerie
