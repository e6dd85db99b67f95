// The vector forms of the two passes, one pair per instruction set. Each gives the bytes
// of the long double passes exactly; call only on a CPU that has the instructions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/simd_level.h"
#include "resample/tap_list.h"
#include "resample/two_pass.h"

namespace galerie {

// The vector passes spread their work over up to `threads` threads: blocks of sixteen
// rows in the horizontal pass, groups of destination rows in the vertical pass.
void HorizontalPassAvx512(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                          int threads);
void VerticalPassAvx512(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads);

void HorizontalPassAvx2(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                        int threads);
void VerticalPassAvx2(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                      int threads);

// The passes of a level, the long double ones (spread over threads) for TSimdLevel::Scalar.
TPassFunctions PassesFor(TSimdLevel level);

}  // namespace galerie
