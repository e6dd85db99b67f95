// The vector forms of the two passes, one pair per instruction set (passes_avx2.cpp,
// passes_avx512.cpp, sharing vector_pass_walks.h), and the choice between them. Each gives
// the bytes of the long double passes exactly; call one only on a CPU that has its
// instructions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"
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

void HorizontalPassAvx2(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads);
void VerticalPassAvx2(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                      int threads);

}  // namespace galerie
