// What an update needs to know of a photograph, besides its bytes, to tell which settings
// change its outputs: its pixel size and its EXIF orientation code. Both come from the
// file's head, without decoding, and are kept in the user's hash cache beside the hash.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace galerie {

struct TSourceHeader {
    int width = 0, height = 0;
    int orientation = 0;  // the EXIF code as stored, 0 when absent
    auto operator<=>(const TSourceHeader&) const = default;
};

// The header of the photograph at `path`; nothing when the file cannot be read or its
// head is no JPEG or holds an EXIF record the reader refuses (the conversion then reports
// the fault, and the recipe falls back to every setting).
std::optional<TSourceHeader> ReadSourceHeader(const std::string& path);

}  // namespace galerie
