// Pieces the vector passes share: rows taken sixteen at a time, the parts the passes are
// split into for threads, and the lists whose sums the vector code must leave to the long
// double code.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/fast_axis.h"
#include "resample/parallel_parts.h"
#include "resample/reference_passes.h"
#include "resample/tap_list.h"

namespace galerie {

inline constexpr int kBlockRows = 16;

// Blocks of kBlockRows rows that cover height rows; the horizontal pass's parts.
inline std::int32_t BlockCount(std::int32_t height) { return PartCount(height, kBlockRows); }

// Destination rows per part of the vertical pass: a part is then at least a few thousand
// multiply-adds for a preview, and a display image still gives a hundred parts to share.
inline constexpr std::int32_t kVerticalPartRows = 4;

inline std::int32_t VerticalPartCount(const std::vector<TTapList>& lists) {
    return PartCount(static_cast<std::int32_t>(lists.size()), kVerticalPartRows);
}

// The vertical taps with the work row each one reads, worked out once before the threads
// start, so that the pass itself needs no memory and cannot fail halfway through Dest.
struct TVerticalAxis {
    TFastAxis taps;
    std::vector<const std::uint8_t*> rows;  // rows[j * taps.Length + k]: the row of tap k of list j
};

inline TVerticalAxis MakeVerticalAxis(const std::vector<TTapList>& lists, TRowWalk work) {
    TVerticalAxis axis{MakeFastAxis(lists), {}};
    axis.rows.resize(axis.taps.Index.size());
    for (std::size_t t = 0; t < axis.rows.size(); ++t)
        axis.rows[t] = work.Row0 + static_cast<std::ptrdiff_t>(axis.taps.Index[t]) * work.Step;
    return axis;
}

// Most bytes the horizontal pass's two tiles (sixteen rows of floats in, sixteen rows of
// bytes out) may take: rows of 350 thousand source or 1.4 million destination pixels.
// No photograph comes near; the vector pass leaves wider rows to the long double pass
// rather than ask for gigabytes.
inline constexpr std::int64_t kMaxTileBytes = std::int64_t{64} << 20;

inline bool TilesFit(std::int32_t sourceWidth, std::int32_t destWidth) {
    const std::int64_t inBytes = std::int64_t{sourceWidth} * 3;
    const std::int64_t outBytes = std::int64_t{destWidth} * 3;
    return inBytes * kBlockRows * static_cast<std::int64_t>(sizeof(float)) <= kMaxTileBytes &&
           outBytes * kBlockRows <= kMaxTileBytes;
}

// Row pointers of the block starting at row r0; rows past the bitmap repeat its last
// row, so the vector code reads only real pixels and their results are dropped.
inline int BlockRows(const TRgbBitmap& bitmap, std::int32_t r0, const std::uint8_t* rows[kBlockRows]) {
    const int count = std::min(kBlockRows, bitmap.Height() - r0);
    for (int r = 0; r < kBlockRows; ++r) rows[r] = bitmap.ScanLine(r0 + std::min(r, count - 1));
    return count;
}

// Column i of the block's rows in long double, written into the block's byte tile
// (out[(i * 3 + channel) * 16 + row]).
inline void HorizontalColumnReference(const TTapList& list, const std::uint8_t* const rows[kBlockRows],
                                      int count, std::int32_t i, std::uint8_t* out) {
    for (int r = 0; r < count; ++r) {
        std::uint8_t pixel[3];
        const std::uint8_t* in = rows[r];
        OutputPixelReference(list, [in](std::int32_t x) { return in + static_cast<std::ptrdiff_t>(x) * 3; }, pixel);
        for (int c = 0; c < 3; ++c) out[(static_cast<std::size_t>(i) * 3 + c) * kBlockRows + r] = pixel[c];
    }
}

// Row j of the vertical pass in long double, bytes [from, 3 * width).
inline void VerticalRowReference(const TTapList& list, TRowWalk work, std::uint8_t* out, std::int32_t from,
                                 std::int32_t bytes) {
    for (std::int32_t b = from; b < bytes; ++b) {
        float sum = 0.0f;
        for (std::int32_t k = 0; k < list.TapCount; ++k) {
            const TWeightTap& tap = list.Taps[static_cast<std::size_t>(k)];
            sum = AddWeighted(sum, work.Row0[tap.SourceIndex * work.Step + b], tap.Weight);
        }
        out[b] = ByteFromSum(sum);
    }
}

}  // namespace galerie
