#include "gallery/watermark_blend.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"

namespace galerie {

void BlendTile(TRgbBitmap& image, const TRgbBitmap& tile, std::int64_t left, std::int64_t top, float visibility) {
    if (!(visibility >= 0.0f && visibility <= 1.0f)) throw Exception("Watermark visibility out of range (0 to 1)");
    const std::int64_t bottom = top + tile.Height();
    if (tile.Height() > 0 && (top < 0 || bottom > image.Height())) throw EInvalidGraphicOperation(kScanLineOutOfRange);

    const std::int64_t firstColumn = std::max<std::int64_t>(0, -left);
    const std::int64_t endColumn = std::min<std::int64_t>(tile.Width(), image.Width() - left);
    if (firstColumn >= endColumn) return;

    // Both products of every possible channel value, each exact; their sum is exact too,
    // so the truncation below is the blend's only rounding.
    const double v = visibility;
    const double keep = 1.0 - v;
    std::array<double, 256> imagePart{}, tilePart{};
    for (int value = 0; value < 256; ++value) {
        imagePart[value] = keep * value;
        tilePart[value] = v * value;
    }

    const std::size_t bytes = static_cast<std::size_t>(endColumn - firstColumn) * 3;
    for (std::int32_t r = 0; r < tile.Height(); ++r) {
        const std::uint8_t* from = tile.ScanLine(r) + firstColumn * 3;
        std::uint8_t* to = image.ScanLine(static_cast<std::int32_t>(top + r)) + (left + firstColumn) * 3;
        for (std::size_t k = 0; k < bytes; ++k) to[k] = static_cast<std::uint8_t>(imagePart[to[k]] + tilePart[from[k]]);
    }
}

}  // namespace galerie
