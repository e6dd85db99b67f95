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

}  // namespace

std::size_t TFileSet::TFileIdHash::operator()(const TFileId& id) const noexcept {
    return std::hash<std::uint64_t>()(id.inode) ^ (std::hash<std::uint64_t>()(id.device) << 1);
}

TFileSet::TFileSet(std::vector<std::string> paths) : paths_(std::move(paths)) { Identify(); }

void TFileSet::Identify() const {
    // The watch first: whatever changes after a path was identified is seen.
    watch_ = std::make_unique<TPathWatch>(paths_);
    files_.clear();
    missing_.clear();
    if (!watch_->Watching()) return;  // every question looks at the list itself
    for (const std::string& path : paths_) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            files_.insert({st.st_dev, st.st_ino});
        else
            missing_.insert(NormalPath(path));
    }
}

bool TFileSet::Contains(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    if (watch_->Watching() && watch_->Changed()) Identify();
    if (!watch_->Watching()) return SameFileAsAny(path, paths_);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return files_.count({st.st_dev, st.st_ino}) != 0;
    return missing_.count(NormalPath(path)) != 0;
}

}  // namespace galerie
