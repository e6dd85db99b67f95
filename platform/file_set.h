// A fixed list of paths, identified once, that tells whether another path names one of
// their files: the answer SameFileAsAny gives, in constant time rather than a look at
// every path of the list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace galerie {

class TFileSet {
public:
    explicit TFileSet(std::vector<std::string> paths);

    // True when the path names the same file as one of the list's paths at the moment of
    // the call (see SameFile), also when a listed file appeared, vanished or was replaced
    // since the set was made: the keys only find the candidates, and each candidate is
    // compared again as SameFile compares.
    bool Contains(const std::string& path) const;

    const std::vector<std::string>& Paths() const { return paths_; }

private:
    // Device and inode of a file or of a folder.
    struct TFileId {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const TFileId&) const = default;
    };
    struct TFileIdHash {
        std::size_t operator()(const TFileId& id) const noexcept;
    };
    // A folder entry: the folder's identity and the name in it, so that a file replaced
    // under its name is still found through another spelling of the folder.
    struct TEntryKey {
        TFileId folder;
        std::string name;
        bool operator==(const TEntryKey&) const = default;
    };
    struct TEntryKeyHash {
        std::size_t operator()(const TEntryKey& key) const noexcept;
    };

    void AddEntryKey(const std::string& path, std::size_t index,
                     std::unordered_map<std::string, std::optional<TFileId>>& folders);
    bool MatchesCandidate(const std::string& path, std::size_t index) const;

    std::vector<std::string> paths_;
    std::unordered_multimap<TFileId, std::size_t, TFileIdHash> byFile_;
    std::unordered_multimap<std::string, std::size_t> byNormalPath_;
    std::unordered_multimap<TEntryKey, std::size_t, TEntryKeyHash> byEntry_;
};

}  // namespace galerie
