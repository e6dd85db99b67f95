// The watermark's blend: a per-channel linear mix of image and tile with one weight.
#pragma once

#include <cstdint>

#include "platform/rgb_bitmap.h"

namespace galerie {

// Mixes tile pixel (i, r) into image pixel (left + i, top + r): every channel D becomes
// (1 - v) x D + v x T truncated toward zero, computed exactly in double precision (v is
// a 32-bit float in 0..1, so 1 - v, both products and their sum are exact). Tile columns
// that fall outside the image are skipped. Every tile row must lie inside the image:
// otherwise "Scan line index out of range" is thrown before any pixel changes.
void BlendTile(TRgbBitmap& image, const TRgbBitmap& tile, std::int64_t left, std::int64_t top, float visibility);

}  // namespace galerie
