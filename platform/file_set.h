// A fixed list of paths that tells whether another path names one of their files: the
// answer SameFileAsAny gives over the list at the moment of the question, in constant time
// rather than a look at every path of the list. The paths are identified once and their
// resolution watched; when anything on the way of any path changes (a file replaced,
// linked, appeared or gone, a folder or link redirected), the next question identifies
// the list again. Where no watch can be kept, every question looks at every path. The
// working folder, against which relative paths resolve, stays the same while the set
// lives. Safe to ask from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/path_watch.h"

namespace galerie {

class TFileSet {
public:
    explicit TFileSet(std::vector<std::string> paths);

    // True when the path names the same file as one of the list's paths (see SameFile).
    bool Contains(const std::string& path) const;

    const std::vector<std::string>& Paths() const { return paths_; }

private:
    // Device and inode of a file.
    struct TFileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const TFileId&) const = default;
    };
    struct TFileIdHash {
        std::size_t operator()(const TFileId& id) const noexcept;
    };

    // Watches the list, then identifies each path: its file, or when it names none, its
    // normalised path. Called with the lock held.
    void Identify() const;

    std::vector<std::string> paths_;
    mutable std::mutex mutex_;
    mutable std::unique_ptr<TPathWatch> watch_;
    mutable std::unordered_set<TFileId, TFileIdHash> files_;
    mutable std::unordered_set<std::string> missing_;  // normalised paths of paths naming no file
};

}  // namespace galerie
