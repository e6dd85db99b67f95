// The two-pass resampler: scales a 24-bit bitmap to the size of a second bitmap with a
// separable filter (horizontal pass into a work bitmap, then vertical pass). This header is
// the resampler's whole public face: the call, its exact yardstick and its thread count.
#pragma once

#include <cstdint>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"

namespace galerie {

// Fills every pixel of Dest (sized by the caller) from Source with Kernel of reach Support.
// Failures are raised before Dest is written, so Dest keeps its pixels when this throws:
// "Source bitmap too small", "Invalid filter support" (0 or less, or not finite),
// "Floating point division by zero" (a side of 1 from a longer source side),
// "Scan line index out of range" (a work bitmap or Dest with fewer than two rows).
// The passes are spread over ResampleThreads() threads; the bytes of Dest are the same
// for any number.
void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

// The same result, computed term by term in long double exactly as the steps describe.
// Kept as the yardstick that the fast passes of ResampleBitmap are tested against.
void ResampleBitmapReference(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

// How many threads ResampleBitmap spreads its two passes over. Threads split the rows of
// the horizontal pass and the destination rows of the vertical pass between them; every
// sum is still formed by one thread in list order, so the result is the same for any count.
// A call on small bitmaps uses fewer threads than the count, down to its caller's alone.

// Most threads one call uses. Far above the cores of any machine the program runs on;
// it only keeps a nonsense request from asking the system for thousands of threads.
inline constexpr int kMaxResampleThreads = 256;

// 0 (the default) means one thread per core, 1 keeps every call on its caller's thread;
// counts below 0 are taken as 0 and counts above kMaxResampleThreads as that limit. May be
// called from any thread; a call already running keeps the count it started with.
// Returns the count set before, so that a caller can put it back.
int SetResampleThreads(int count);

// The number of threads a call started now uses: the count set, or the cores for 0.
int ResampleThreads();

// Sets the count for the life of the object and puts the earlier one back at its end;
// for a stretch of work that runs many resamplings side by side.
class TResampleThreadsScope {
public:
    explicit TResampleThreadsScope(int count) : previous_(SetResampleThreads(count)) {}
    ~TResampleThreadsScope() { SetResampleThreads(previous_); }
    TResampleThreadsScope(const TResampleThreadsScope&) = delete;
    TResampleThreadsScope& operator=(const TResampleThreadsScope&) = delete;

private:
    int previous_;
};

// Keeps the filter weights of each pair of sides between calls for its lifetime: a run
// over photographs of one camera then computes them once. The kept weights are exactly
// what computing them again would give, since kernels are pure.
class TKeepTapLists {
public:
    TKeepTapLists() noexcept;
    ~TKeepTapLists();
    TKeepTapLists(const TKeepTapLists&) = delete;
    TKeepTapLists& operator=(const TKeepTapLists&) = delete;
};

}  // namespace galerie
