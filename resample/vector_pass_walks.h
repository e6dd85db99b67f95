// The half of a vector pass that is the same for every instruction set: the horizontal
// pass's walk over blocks of sixteen rows, the vertical pass's walk over destination rows,
// and the two entry points. A vector file defines, in galerie's unnamed namespace,
//   GALERIE_PASS_TARGET                      the target attribute of its functions
//   kColumnsPerCall                          destination columns of the wide kernel call
//   StoreFloats16                            sixteen bytes into sixteen floats
//   HorizontalColumns<G, Checked>            G columns of a block; the rows whose check failed
//   VerticalRow<Checked>                     one destination row of the vertical pass
// and then includes this file once, after them: the walks are compiled for that file's
// instruction set, inline its kernels, and stay private to the file. No include guard.
#ifndef GALERIE_PASS_TARGET
#error "define GALERIE_PASS_TARGET and the kernels before including vector_pass_walks.h"
#endif

#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/fast_axis.h"
#include "resample/reference_passes.h"
#include "resample/tap_list.h"
#include "resample/threads.h"
#include "resample/vector_passes.h"

namespace galerie {

namespace {

// Blocks of kBlockRows rows that cover height rows; the horizontal pass's parts.
inline std::int32_t BlockCount(std::int32_t height) { return PartCount(height, kBlockRows); }

// Destination rows per part of the vertical pass: a part is then at least a few thousand
// multiply-adds for a preview, and a display image still gives a hundred parts to share.
inline constexpr std::int32_t kVerticalPartRows = 4;

inline std::int32_t VerticalPartCount(const std::vector<TTapList>& lists) {
    return PartCount(static_cast<std::int32_t>(lists.size()), kVerticalPartRows);
}

// Row pointers of the block starting at row r0; rows past the bitmap repeat its last
// row, so the vector code reads only real pixels and their results are dropped.
inline int BlockRows(const TRgbBitmap& bitmap, std::int32_t r0, const std::uint8_t* rows[kBlockRows]) {
    const int count = std::min(kBlockRows, bitmap.Height() - r0);
    for (int r = 0; r < kBlockRows; ++r) rows[r] = bitmap.ScanLine(r0 + std::min(r, count - 1));
    return count;
}

// Transposes 16 x 16 bytes with SSE2, which every x86-64 has, to turn 16 bitmap rows into
// 16-lane columns and back: a[r] holds bytes (r, 0..15); afterwards a[c] holds bytes
// (0..15, c). Each round interleaves register i with register i + 8, which rotates the
// 8-bit address (register, byte) left by one bit; four rounds swap its halves.
inline void Transpose16x16(__m128i a[16]) {
#pragma GCC unroll 4
    for (int round = 0; round < 4; ++round) {
        __m128i t[16];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            t[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            t[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) a[i] = t[i];
    }
}

// tile[b * 16 + r] = rows[r][b] as floats, for every byte b of the row.
GALERIE_PASS_TARGET void LoadTile(const std::uint8_t* const rows[kBlockRows], std::int32_t bytes, float* tile) {
    std::int32_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i a[16];
#pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + b));
        Transpose16x16(a);
#pragma GCC unroll 16
        for (int q = 0; q < 16; ++q) StoreFloats16(tile + static_cast<std::ptrdiff_t>(b + q) * 16, a[q]);
    }
    for (; b < bytes; ++b)
#pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) tile[static_cast<std::ptrdiff_t>(b) * 16 + r] = rows[r][b];
}

// rows[r][b] = out[b * 16 + r] for the block's real rows.
GALERIE_PASS_TARGET void StoreTile(const std::uint8_t* out, std::int32_t bytes, std::uint8_t* const rows[kBlockRows],
                                   int count) {
    std::int32_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i a[16];
#pragma GCC unroll 16
        for (int q = 0; q < 16; ++q)
            a[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + static_cast<std::ptrdiff_t>(b + q) * 16));
        Transpose16x16(a);
        for (int r = 0; r < count; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[r] + b), a[r]);
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < count; ++r) rows[r][b] = out[static_cast<std::ptrdiff_t>(b) * 16 + r];
}

// One block's float tile taken to the rows r0 .. r0 + count - 1 of work: the wide kernel,
// the few columns whose sums the plain fused form may miss done again, and the byte tile
// out stored into the rows.
GALERIE_PASS_TARGET void TileToWork(const std::vector<TTapList>& lists, const TFastAxis& axis,
                                    const std::uint8_t* const in[kBlockRows], int count, const float* tile,
                                    std::uint8_t* out, TRgbBitmap& work, std::int32_t r0) {
    const std::int32_t width = work.Width();
    const std::int32_t outBytes = width * 3;  // fits the tile, so no overflow
    std::int32_t i = 0;
    for (; i + kColumnsPerCall <= width; i += kColumnsPerCall)
        HorizontalColumns<kColumnsPerCall, false>(axis, i, tile, out);
    for (; i < width; ++i) HorizontalColumns<1, false>(axis, i, tile, out);
    const unsigned realRows = (1u << count) - 1u;
    for (i = 0; i < width; ++i) {
        const TSumForm form = axis.Form[static_cast<std::size_t>(i)];
        if (form == TSumForm::Fused) continue;
        if (form == TSumForm::Checked && !(HorizontalColumns<1, true>(axis, i, tile, out) & realRows)) continue;
        HorizontalColumnReference(lists[static_cast<std::size_t>(i)], in, count, i, out);
    }
    std::uint8_t* rows[kBlockRows];
    for (int r = 0; r < count; ++r) rows[r] = work.ScanLine(r0 + r);
    StoreTile(out, outBytes, rows, count);
}

// Takes blocks of sixteen source rows from blocks until none is left: each goes through
// the float tile into the byte tile and from there into its rows of work.
GALERIE_PASS_TARGET void HorizontalBlocks(const TRgbBitmap& source, const std::vector<TTapList>& lists,
                                          const TFastAxis& axis, TRgbBitmap& work, TPartQueue& blocks) {
    const std::int32_t inBytes = source.Width() * 3;  // both fit the tiles, so no overflow
    const std::int32_t outBytes = work.Width() * 3;
    const auto tile = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(inBytes) * kBlockRows);
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(outBytes) * kBlockRows);
    for (std::int32_t block; blocks.Take(block);) {
        const std::int32_t r0 = block * kBlockRows;
        const std::uint8_t* in[kBlockRows];
        const int count = BlockRows(source, r0, in);
        LoadTile(in, inBytes, tile.get());
        TileToWork(lists, axis, in, count, tile.get(), out.get(), work, r0);
    }
}

// A block of a row-fed source: made into floats once, then taken to every target's work.
GALERIE_PASS_TARGET void RowFedBlockToTargets(const std::uint8_t* const in[kBlockRows], int count, std::int32_t r0,
                                              std::int32_t inBytes, float* tile, std::vector<TRowFedTarget>& targets) {
    LoadTile(in, inBytes, tile);
    for (TRowFedTarget& target : targets)
        TileToWork(*target.lists, target.axis, in, count, tile, target.out.get(), target.work, r0);
}

GALERIE_PASS_TARGET void VerticalRows(TRowWalk work, TRowWalk dest, std::int32_t width,
                                      const std::vector<TTapList>& lists, const TVerticalAxis& axis,
                                      TPartQueue& parts) {
    const std::int32_t bytes = width * 3;
    const auto height = static_cast<std::int32_t>(lists.size());
    for (std::int32_t part; parts.Take(part);) {
        const std::int32_t last = std::min(height, (part + 1) * kVerticalPartRows);
        for (std::int32_t j = part * kVerticalPartRows; j < last; ++j) {
            std::uint8_t* out = dest.Row0 + static_cast<std::ptrdiff_t>(j) * dest.Step;
            const auto row = static_cast<std::size_t>(j);
            switch (axis.taps.Form[row]) {
                case TSumForm::Fused: VerticalRow<false>(lists[row], work, axis, row, bytes, out); break;
                case TSumForm::Checked: VerticalRow<true>(lists[row], work, axis, row, bytes, out); break;
                case TSumForm::LongDouble: VerticalRowReference(lists[row], work, out, 0, bytes); break;
            }
        }
    }
}

void HorizontalVectorPass(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads) {
    if (!VectorTilesFit(source.Width(), work.Width())) {
        HorizontalPassScalar(source, lists, work, threads);
        return;
    }
    const TFastAxis axis = MakeFastAxis(lists);
    ForEachPart(BlockCount(source.Height()), threads,
                [&](TPartQueue& blocks) { HorizontalBlocks(source, lists, axis, work, blocks); });
}

void VerticalVectorPass(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads) {
    const TVerticalAxis axis = MakeVerticalAxis(lists, work);
    ForEachPart(VerticalPartCount(lists), threads,
                [&](TPartQueue& parts) { VerticalRows(work, dest, width, lists, axis, parts); });
}

}  // namespace

}  // namespace galerie
