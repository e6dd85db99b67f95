// The hash cache's file: its records, how they are read from its text and how it is written. The file lies
// in the user's cache folder, but may be damaged; reading it neither recurses nor keeps
// more than a small multiple of its size, and a file that cannot be read is no cache.
#pragma once

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "gallery/update/source_header.h"

namespace galerie {

// What the file system says of a file; equal stamps mean the bytes are unchanged.
struct TFileStamp {
    long long size = 0, mtime = 0, ctime = 0, inode = 0, device = 0;
    auto operator<=>(const TFileStamp&) const = default;
};

struct TCachedHash {
    TFileStamp stamp;
    std::string hash;
    // Read from the same bytes when an update first needed it; caches written before it
    // was kept have none.
    std::optional<TSourceHeader> header = std::nullopt;
    bool operator==(const TCachedHash&) const = default;
};

// By absolute path.
using TCachedHashes = std::map<std::string, TCachedHash>;

// The records of a cache file's text; none when the text is damaged, nested deeper than
// kMaxJsonDepth (json_bounds.h) or of another format. A record whose hash is no content
// hash is left out.
TCachedHashes ParseSourceHashCache(std::string_view text);

// The file's text for the records whose path `keep` accepts. A path that is not UTF-8 is
// written with a stand-in character: it then matches no path on lookup and only costs
// hashing that file again.
std::string SourceHashCacheText(const TCachedHashes& records, const std::function<bool(const std::string&)>& keep);

}  // namespace galerie
