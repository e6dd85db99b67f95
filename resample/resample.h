// The two-pass resampler: scales a 24-bit bitmap to the size of a second bitmap with a
// separable filter (horizontal pass into a work bitmap, then vertical pass).
#pragma once

#include <cstdint>

#include "platform/rgb_bitmap.h"
#include "resample/filter_kernel.h"

namespace galerie {

// Fills every pixel of Dest (sized by the caller) from Source with Kernel of reach Support.
void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

}  // namespace galerie
