// The size a JPEG file declares in its frame header, read without decoding: the page needs
// every image's size, and an update must not decode the images it keeps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/files.h"

namespace galerie {

struct TFrameSize {
    int width = 0, height = 0;
    bool operator==(const TFrameSize&) const = default;
};

// The width and height of the first start-of-frame segment of a JPEG held in `bytes`, or
// nothing when the bytes end first or are no JPEG header.
std::optional<TFrameSize> JpegFrameSize(std::span<const std::uint8_t> bytes);

// The same, read from an open file from its start, one segment header at a time: the
// segments before the frame (the EXIF block, colour profiles) are skipped, not read.
std::optional<TFrameSize> JpegFrameSize(const TFileDescriptor& file);

}  // namespace galerie
