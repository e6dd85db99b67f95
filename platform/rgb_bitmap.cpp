#include "platform/rgb_bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/errors.h"

namespace galerie {

// kMaxPixels (2^30, 3 GiB of pixels) is far above any photograph a camera or a stitched
// panorama produces for a web gallery, yet keeps every byte offset inside a signed 64-bit
// range and stops a nonsense size from asking for an unbounded allocation.

void TRgbBitmap::SetSize(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        width = height = 0;
    }
    if (static_cast<std::int64_t>(width) * height > kMaxPixels)
        throw EOutOfResources("Bitmap too large");
    if (width == width_ && height == height_) return;

    std::vector<std::uint8_t> fresh;
    try {
        fresh.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Out of memory");
    }
    const std::int32_t keepW = std::min(width, width_);
    const std::int32_t keepH = std::min(height, height_);
    for (std::int32_t y = 0; y < keepH; ++y)
        std::memcpy(&fresh[static_cast<std::size_t>(y) * width * 3],
                    &pixels_[static_cast<std::size_t>(y) * width_ * 3], static_cast<std::size_t>(keepW) * 3);
    pixels_.swap(fresh);
    width_ = width;
    height_ = height;
}

std::uint8_t* TRgbBitmap::ScanLine(std::int32_t row) {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kScanLineOutOfRange);
    return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) * 3;
}

const std::uint8_t* TRgbBitmap::ScanLine(std::int32_t row) const {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kScanLineOutOfRange);
    return pixels_.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) * 3;
}

}  // namespace galerie
