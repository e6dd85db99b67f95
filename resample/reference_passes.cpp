#include "resample/reference_passes.h"

namespace galerie {

void HorizontalPassReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work) {
    const std::int32_t width = work.Width();
    for (std::int32_t r = 0; r < source.Height(); ++r) {
        const std::uint8_t* in = source.ScanLine(r);
        std::uint8_t* out = work.ScanLine(r);
        for (std::int32_t i = 0; i < width; ++i)
            OutputPixelReference(
                lists[static_cast<std::size_t>(i)], [in](std::int32_t x) { return in + static_cast<std::ptrdiff_t>(x) * 3; },
                out + static_cast<std::ptrdiff_t>(i) * 3);
    }
}

void VerticalPassReference(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists) {
    const auto height = static_cast<std::int32_t>(lists.size());
    for (std::int32_t i = 0; i < width; ++i) {
        const std::uint8_t* column = work.Row0 + static_cast<std::ptrdiff_t>(i) * 3;
        std::uint8_t* out = dest.Row0 + static_cast<std::ptrdiff_t>(i) * 3;
        for (std::int32_t j = 0; j < height; ++j, out += dest.Step)
            OutputPixelReference(
                lists[static_cast<std::size_t>(j)], [column, &work](std::int32_t y) { return column + y * work.Step; },
                out);
    }
}

}  // namespace galerie
