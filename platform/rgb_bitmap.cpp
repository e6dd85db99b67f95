#include "platform/rgb_bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "platform/large_memory.h"

namespace galerie {

// kMaxPixels (2^30, 3 GiB of pixels) is far above any photograph a camera or a stitched
// panorama produces for a web gallery, yet keeps every byte offset inside a signed 64-bit
// range and stops a nonsense size from asking for an unbounded allocation.

TRgbBitmap::Pixels TRgbBitmap::Allocate(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* p = AllocateLarge(bytes);
    if (!p) throw EOutOfResources(kOutOfMemory);
    return Pixels(static_cast<std::uint8_t*>(p), FreeDeleter{bytes});
}

TRgbBitmap::TRgbBitmap(const TRgbBitmap& other)
    : width_(other.width_), height_(other.height_), pixels_(Allocate(other.ByteCount())) {
    if (ByteCount()) std::memcpy(pixels_.get(), other.pixels_.get(), ByteCount());
}

TRgbBitmap& TRgbBitmap::operator=(const TRgbBitmap& other) {
    if (this != &other) {
        TRgbBitmap copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TRgbBitmap::TRgbBitmap(TRgbBitmap&& other) noexcept
    : width_(other.width_), height_(other.height_), pixels_(std::move(other.pixels_)) {
    other.width_ = other.height_ = 0;
}

TRgbBitmap& TRgbBitmap::operator=(TRgbBitmap&& other) noexcept {
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = std::move(other.pixels_);
        other.width_ = other.height_ = 0;
    }
    return *this;
}

bool operator==(const TRgbBitmap& a, const TRgbBitmap& b) {
    return a.width_ == b.width_ && a.height_ == b.height_ &&
           (a.ByteCount() == 0 || std::memcmp(a.pixels_.get(), b.pixels_.get(), a.ByteCount()) == 0);
}

void TRgbBitmap::SetSize(std::int32_t width, std::int32_t height, TPixelInit init) {
    if (width <= 0 || height <= 0) {
        width = height = 0;
    }
    if (static_cast<std::int64_t>(width) * height > kMaxPixels) throw EOutOfResources("Bitmap too large");
    if (width == width_ && height == height_) return;

    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    Pixels fresh = Allocate(bytes);
    const std::int32_t keepW = std::min(width, width_);
    const std::int32_t keepH = std::min(height, height_);
    if (init == TPixelInit::White && bytes > 0) {
        if (keepW == width) {  // rows kept whole: only the rows below them are new
            const std::size_t kept = static_cast<std::size_t>(keepH) * width * 3;
            std::memset(fresh.get() + kept, 255, bytes - kept);
        } else {
            std::memset(fresh.get(), 255, bytes);
        }
    }
    for (std::int32_t y = 0; y < keepH; ++y)
        std::memcpy(fresh.get() + static_cast<std::size_t>(y) * width * 3,
                    pixels_.get() + static_cast<std::size_t>(y) * width_ * 3, static_cast<std::size_t>(keepW) * 3);
    pixels_ = std::move(fresh);
    width_ = width;
    height_ = height;
}

std::uint8_t* TRgbBitmap::ScanLine(std::int32_t row) {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kScanLineOutOfRange);
    return pixels_.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) * 3;
}

const std::uint8_t* TRgbBitmap::ScanLine(std::int32_t row) const {
    if (row < 0 || row >= height_) throw EInvalidGraphicOperation(kScanLineOutOfRange);
    return pixels_.get() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) * 3;
}

}  // namespace galerie
