// The order of work shared by every form of the resampler: checks, work bitmap, tap
// lists of one axis at a time, and the two passes, which each form supplies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"
#include "resample/tap_list.h"

namespace galerie {

// Where the vertical pass walks: row 0 of a bitmap and the step from one row to the next.
struct TRowWalk {
    std::uint8_t* Row0;
    std::ptrdiff_t Step;
};

// The passes of one form; threads is how many threads a pass may use (at least 1).
struct TPassFunctions {
    // Every row of source, taken to work.Width() columns with lists (one per column).
    void (*Horizontal)(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads);
    // Every column of the work bitmap (width columns), taken to one list's row each.
    void (*Vertical)(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists, int threads);
};

// "Source bitmap too small" for a source without pixels, "Invalid filter support" for a
// support of 0 or less or one that is not a number: the checks every form makes first.
void CheckSourceAndSupport(std::int32_t sourceWidth, std::int32_t sourceHeight, float support);

void RunTwoPasses(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support,
                  const TPassFunctions& passes, int threads);

}  // namespace galerie
