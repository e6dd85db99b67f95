// Change notification for a list of paths: every folder entry that resolving the paths
// looks up (each folder on the way, each symbolic link and the folders its target passes
// through, the last name) is watched with inotify, so that one cheap question tells
// whether any path may now lead somewhere else, or to a file that appeared or vanished.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace galerie {

class TPathWatch {
public:
    // Watches the resolution of every path; an empty path is none.
    explicit TPathWatch(const std::vector<std::string>& paths);
    ~TPathWatch();
    TPathWatch(const TPathWatch&) = delete;
    TPathWatch& operator=(const TPathWatch&) = delete;

    // False when the watch cannot vouch for the paths: no inotify, the system's limit of
    // watches reached, a folder that cannot be watched, or one on a file system where
    // another machine may change it unseen (network and user-space file systems).
    bool Watching() const { return fd_ >= 0; }

    // True when a watched entry changed since the watch was made (also when events were
    // lost). Once true it stays true: the watch has then said all it can.
    bool Changed();

private:
    // A folder by its resolved absolute path; nothing when it cannot be watched.
    std::optional<int> WatchFolder(const std::string& folder);
    // Follows `parts` (in reverse order: the next part last) from the resolved folder
    // `folder`, watching every entry looked up; the resolved path, or nothing when a part
    // is missing or the resolution fails.
    std::optional<std::string> Resolve(std::string folder, std::vector<std::string> parts);
    void WatchPath(const std::string& path);
    void GiveUp();

    struct TEntry {
        int watch;
        std::string name;
        bool operator==(const TEntry&) const = default;
    };
    struct TEntryHash {
        std::size_t operator()(const TEntry& e) const noexcept {
            return std::hash<std::string>()(e.name) ^ (static_cast<std::size_t>(e.watch) * 0x9E3779B97F4A7C15ull);
        }
    };

    int fd_ = -1;
    bool changed_ = false;
    std::unordered_map<std::string, int> watches_;                                 // resolved folder -> watch
    std::unordered_set<TEntry, TEntryHash> entries_;                               // the names looked up in each
    std::unordered_map<std::string, std::optional<std::string>> resolvedFolders_;  // as written -> resolved
};

}  // namespace galerie
