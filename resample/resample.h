// The two-pass resampler: scales a 24-bit bitmap to the size of a second bitmap with a
// separable filter (horizontal pass into a work bitmap, then vertical pass).
#pragma once

#include <cstdint>

#include "platform/rgb_bitmap.h"
#include "resample/filter_kernel.h"

namespace galerie {

// Fills every pixel of Dest (sized by the caller) from Source with Kernel of reach Support.
// Failures are raised before Dest is written, so Dest keeps its pixels when this throws:
// "Source bitmap too small", "Invalid filter support" (0 or less, or not finite),
// "Floating point division by zero" (a side of 1 from a longer source side),
// "Scan line index out of range" (a work bitmap or Dest with fewer than two rows).
// The passes are spread over ResampleThreads() threads (resample_threads.h); the bytes
// of Dest are the same for any number.
void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

// The same result, computed term by term in long double exactly as the steps describe.
// Kept as the yardstick that the fast passes of ResampleBitmap are tested against.
void ResampleBitmapReference(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

}  // namespace galerie
