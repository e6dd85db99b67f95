// Small JPEG files made in code for tests: pixels that say where they came from.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie::test {

// A bitmap whose every pixel differs from its neighbours: blue from the column, green
// from the row, red from both.
inline TRgbBitmap PatternBitmap(int width, int height) {
    TRgbBitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            row[x * 3 + 0] = static_cast<std::uint8_t>(x * 7 + 3);
            row[x * 3 + 1] = static_cast<std::uint8_t>(y * 11 + 5);
            row[x * 3 + 2] = static_cast<std::uint8_t>((x * 3 + y * 5) * 2);
        }
    }
    return b;
}

inline TRgbBitmap FlatBitmap(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    TRgbBitmap bmp(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bmp.ScanLine(y)[x * 3 + 0] = b;
            bmp.ScanLine(y)[x * 3 + 1] = g;
            bmp.ScanLine(y)[x * 3 + 2] = r;
        }
    return bmp;
}

// Encodes a bitmap as a sequential (baseline) JPEG with the program's encoder settings.
inline std::vector<std::uint8_t> EncodeBaseline(const TRgbBitmap& bitmap) {
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    return jpeg.Encode();
}

}  // namespace galerie::test
