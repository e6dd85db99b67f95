// ResampleBitmap with the vector passes of a chosen level on up to `threads` threads, for
// tests and benchmarks that compare the levels this CPU runs and thread counts. The level
// must not exceed DetectSimdLevel().
#pragma once

#include "platform/rgb_bitmap.h"
#include "resample/filter_kernel.h"
#include "resample/simd_level.h"

namespace galerie {

void ResampleBitmapAtLevel(TSimdLevel level, int threads, const TRgbBitmap& Source, TRgbBitmap& Dest,
                           TFilterKernel Kernel, float Support);

}  // namespace galerie
