// The user's cache of source content hashes: a source path with the size, times and inode
// its file had when it was hashed, and the hash. A file whose size and times are as
// recorded is not read again; any other file is hashed (a photograph only touched gets
// the same hash back, so nothing is converted again). The cache lives in the user's cache
// folder, never in the gallery, because it names the user's files.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "gallery/update/source_hash_cache_file.h"

namespace galerie {

// $XDG_CACHE_HOME/galerie/, else ~/.cache/galerie/; empty when neither can be found. It
// is made for the user alone (0700), its file readable by the user alone (0600).
std::string DefaultCacheFolder();

class TSourceHashCache {
public:
    // Reads the cache from `folder` (empty: no cache, every file is hashed). A missing,
    // unreadable or damaged cache file is no error: it only costs hashing again.
    explicit TSourceHashCache(std::string folder);

    // The content hash of the file; throws "Cannot open file ..." when it cannot be read.
    std::string HashOf(const std::string& path);

    // The photograph's pixel size and orientation code, kept beside its hash once read.
    // Nothing when its head cannot be read; see ReadSourceHeader.
    std::optional<TSourceHeader> HeaderOf(const std::string& path);

    // Writes the cache back when something changed, keeping only files that still exist.
    // A cache that cannot be written is left as it was: it is only a shortcut.
    void Save();

    // How many files were read and hashed since the cache was loaded.
    int FilesHashed() const { return hashed_; }

    static constexpr const char* kFileName = "source-hashes.json";

private:
    using TStamp = TFileStamp;
    using TEntry = TCachedHash;
    static bool StampOf(const std::string& path, TStamp& stamp);

    std::string folder_;
    TCachedHashes entries_;
    // The same file under another path (a link) has the same stamp: hashed once.
    std::map<TStamp, std::string> hashOfStamp_;
    bool changed_ = false;
    int hashed_ = 0;
};

}  // namespace galerie
