// A 24-bit bitmap: rows from 0 at the top, each pixel blue, green, red.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace galerie {

class TRgbBitmap {
public:
    // Largest pixel count a bitmap may hold; see rgb_bitmap.cpp for why.
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;

    TRgbBitmap() = default;
    TRgbBitmap(std::int32_t width, std::int32_t height) { SetSize(width, height); }

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // Bytes from one row to the next.
    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(width_) * 3; }

    // Gives the bitmap a size. Pixels inside both the old and the new size keep their
    // values; every new pixel is white. A side of 0 or below leaves no pixels.
    void SetSize(std::int32_t width, std::int32_t height);

    // Row access; a row outside 0..Height()-1 throws "Scan line index out of range"
    // before anything is read or written.
    std::uint8_t* ScanLine(std::int32_t row);
    const std::uint8_t* ScanLine(std::int32_t row) const;

    // The whole pixel store, rows one after another without padding.
    std::uint8_t* Data() { return pixels_.data(); }
    const std::uint8_t* Data() const { return pixels_.data(); }

    friend bool operator==(const TRgbBitmap&, const TRgbBitmap&) = default;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace galerie
