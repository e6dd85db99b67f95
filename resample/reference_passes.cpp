/*
 * Runs both resampling passes through the long double pixel routine, either on the caller's thread
 * or in parts spread over several threads. The horizontal pass goes row by row and the vertical
 * pass column by column. No output pixel depends on another one, so the whole-bitmap forms and the
 * threaded forms share the same two range functions and give the same bytes however the ranges are
 * cut.
 */
#include "resample/reference_passes.h"

#include <algorithm>

#include "resample/threads.h"

namespace galerie {

void HorizontalRowsReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                             std::int32_t first, std::int32_t last) {
    for (std::int32_t r = first; r < last; ++r)
        HorizontalRowReference(lists, source.ScanLine(r), work.ScanLine(r), work.Width());
}

void VerticalColumnsReference(TRowWalk work, TRowWalk dest, const std::vector<TTapList>& lists, std::int32_t first,
                              std::int32_t last) {
    const auto height = static_cast<std::int32_t>(lists.size());
    for (std::int32_t i = first; i < last; ++i) {
        const std::uint8_t* column = work.Row0 + static_cast<std::ptrdiff_t>(i) * 3;
        std::uint8_t* out = dest.Row0 + static_cast<std::ptrdiff_t>(i) * 3;
        // Step is a signed byte distance, so the same walk serves bitmaps whose rows run upwards
        // in memory. Each row j has its own list, which is why height is the number of lists.
        for (std::int32_t j = 0; j < height; ++j, out += dest.Step)
            OutputPixelReference(
                lists[static_cast<std::size_t>(j)], [column, &work](std::int32_t y) { return column + y * work.Step; },
                out);
    }
}

void HorizontalPassReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work) {
    HorizontalRowsReference(source, lists, work, 0, source.Height());
}

void VerticalPassReference(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists) {
    VerticalColumnsReference(work, dest, lists, 0, width);
}

namespace {

// Rows or columns per part: enough to make taking a part cheap beside computing it, and
// to keep threads that write neighbouring columns off each other's cache lines.
constexpr std::int32_t kLinesPerPart = 32;

}  // namespace

void HorizontalPassScalar(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads) {
    const std::int32_t height = source.Height();
    ForEachPart(PartCount(height, kLinesPerPart), threads, [&](TPartQueue& parts) {
        for (std::int32_t part; parts.Take(part);) {
            const std::int32_t first = part * kLinesPerPart;
            // The last part is clipped: with a height of 70, part 2 starts at row 64 and ends at
            // 70, not 96.
            HorizontalRowsReference(source, lists, work, first, std::min(first + kLinesPerPart, height));
        }
    });
}

void VerticalPassScalar(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads) {
    ForEachPart(PartCount(width, kLinesPerPart), threads, [&](TPartQueue& parts) {
        for (std::int32_t part; parts.Take(part);) {
            const std::int32_t first = part * kLinesPerPart;
            // Parts write different bytes of the same destination rows, so they need no locking
            // between them.
            VerticalColumnsReference(work, dest, lists, first, std::min(first + kLinesPerPart, width));
        }
    });
}

}  // namespace galerie
