// A 24-bit bitmap: rows from 0 at the top, each pixel blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/large_memory.h"

namespace galerie {

// How the pixels of a newly sized bitmap start: white, or unspecified for a bitmap that
// its maker overwrites completely (decoding, turning, resampling), which saves a pass
// over memory.
enum class TPixelInit { White, Unspecified };

class TRgbBitmap {
public:
    // Largest pixel count a bitmap may hold; see rgb_bitmap.cpp for why.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;

    TRgbBitmap() = default;
    TRgbBitmap(std::int32_t width, std::int32_t height, TPixelInit init = TPixelInit::White) {
        SetSize(width, height, init);
    }
    TRgbBitmap(const TRgbBitmap& other);
    TRgbBitmap& operator=(const TRgbBitmap& other);
    TRgbBitmap(TRgbBitmap&& other) noexcept;
    TRgbBitmap& operator=(TRgbBitmap&& other) noexcept;

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Bytes from one row to the next.
    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(width_) * 3; }

    // Gives the bitmap a size. Pixels inside both the old and the new size keep their
    // values; every new pixel is white (or unspecified when asked). A side of 0 or below
    // leaves no pixels.
    void SetSize(std::int32_t width, std::int32_t height, TPixelInit init = TPixelInit::White);

    // Row access; a row outside 0..Height()-1 throws "Scan line index out of range"
    // before anything is read or written.
    std::uint8_t* ScanLine(std::int32_t row);
    const std::uint8_t* ScanLine(std::int32_t row) const;

    // The whole pixel store, rows one after another without padding.
    std::uint8_t* Data() { return pixels_.get(); }
    const std::uint8_t* Data() const { return pixels_.get(); }
    std::size_t ByteCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3; }

    friend bool operator==(const TRgbBitmap& a, const TRgbBitmap& b);

private:
    struct FreeDeleter {
        std::size_t bytes;  // what the pixels were allocated with (0 when empty)
        void operator()(std::uint8_t* p) const { FreeLarge(p, bytes); }
    };
    using Pixels = std::unique_ptr<std::uint8_t[], FreeDeleter>;
    static Pixels Allocate(std::size_t bytes);

    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    Pixels pixels_;
};

}  // namespace galerie
