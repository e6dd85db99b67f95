// The vector forms of the two passes, one pair per instruction set (passes_avx2.cpp,
// passes_avx512.cpp, sharing vector_pass_walks.h), and the choice between them. Each gives
// the bytes of the long double passes exactly; call one only on a CPU that has its
// instructions.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/fast_axis.h"
#include "resample/kernels.h"
#include "resample/reference_passes.h"
#include "resample/tap_list.h"
#include "resample/two_pass.h"

namespace galerie {

// Which vector instructions the fast passes use, chosen once from what the CPU offers.
enum class TSimdLevel {
    Scalar,  // the long double passes
    Avx2,    // AVX2 with FMA, 8 sums per instruction
    Avx512,  // AVX-512 F, BW and VL, 16 sums per instruction
};

// The best level this CPU runs.
TSimdLevel DetectSimdLevel();
// The same, found once and kept.
TSimdLevel BestSimdLevel();

// The threads a call on these two bitmaps uses: one per quarter megapixel of both, at
// least 1 and at most ResampleThreads().
int ThreadsFor(const TRgbBitmap& Source, const TRgbBitmap& Dest);

const char* SimdLevelName(TSimdLevel level);

// The passes of a level, the long double ones (spread over threads) for TSimdLevel::Scalar.
TPassFunctions PassesFor(TSimdLevel level);

// ResampleBitmap with the passes of a chosen level on up to `threads` threads, for tests
// and benchmarks that compare the levels this CPU runs and thread counts. The level must
// not exceed DetectSimdLevel().
void ResampleBitmapAtLevel(TSimdLevel level, int threads, const TRgbBitmap& Source, TRgbBitmap& Dest,
                           TFilterKernel Kernel, float Support);

// The vector passes spread their work over up to `threads` threads: blocks of sixteen
// rows in the horizontal pass, groups of destination rows in the vertical pass.
void HorizontalPassAvx512(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads);
void VerticalPassAvx512(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads);

// Most bytes the horizontal pass's two tiles (sixteen rows of floats in, sixteen rows of
// bytes out) may take: rows of 350 thousand source or 1.4 million destination pixels.
// No photograph comes near; the vector pass leaves wider rows to the long double pass
// rather than ask for gigabytes.
inline constexpr std::int64_t kMaxTileBytes = std::int64_t{64} << 20;

inline bool VectorTilesFit(std::int32_t sourceWidth, std::int32_t destWidth) {
    const std::int64_t inBytes = std::int64_t{sourceWidth} * 3;
    const std::int64_t outBytes = std::int64_t{destWidth} * 3;
    return inBytes * kBlockRows * static_cast<std::int64_t>(sizeof(float)) <= kMaxTileBytes &&
           outBytes * kBlockRows <= kMaxTileBytes;
}

// One destination width of a horizontal pass fed a block of rows at a time: its tap
// lists, their vector layout, its work bitmap and its byte tile (sixteen rows).
struct TRowFedTarget {
    std::shared_ptr<const std::vector<TTapList>> lists;
    TFastAxis axis;
    TRgbBitmap work;
    std::unique_ptr<std::uint8_t[]> out;
};

// Source rows r0 .. r0 + count - 1, in rows[0 .. count - 1] (rows[count ..] repeat the last
// one), into the same rows of every target's work bitmap. tile has room for sixteen rows
// of inBytes floats; every target's widths fit the tiles (VectorTilesFit).
void RowFedBlockAvx512(const std::uint8_t* const rows[kBlockRows], int count, std::int32_t r0, std::int32_t inBytes,
                       float* tile, std::vector<TRowFedTarget>& targets);
void RowFedBlockAvx2(const std::uint8_t* const rows[kBlockRows], int count, std::int32_t r0, std::int32_t inBytes,
                     float* tile, std::vector<TRowFedTarget>& targets);

void HorizontalPassAvx2(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads);
void VerticalPassAvx2(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                      int threads);

}  // namespace galerie
