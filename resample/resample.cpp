#include "resample/resample.h"

#include <algorithm>
#include <cstdint>

#include "resample/resample_simd.h"
#include "resample/resample_threads.h"
#include "resample/simd_passes.h"
#include "resample/two_pass.h"

namespace galerie {

namespace {

// Source and destination pixels that make one more thread worth starting: a quarter of a
// megapixel takes the vector passes a millisecond or so, many times what a thread costs.
// Thumbnails and other small calls stay on the caller's thread.
constexpr std::int64_t kPixelsPerThread = std::int64_t{1} << 18;

int ThreadsFor(const TRgbBitmap& Source, const TRgbBitmap& Dest) {
    const std::int64_t pixels =
        std::int64_t{Source.Width()} * Source.Height() + std::int64_t{Dest.Width()} * Dest.Height();
    return static_cast<int>(std::clamp<std::int64_t>(pixels / kPixelsPerThread, 1, ResampleThreads()));
}

}  // namespace

void ResampleBitmapAtLevel(TSimdLevel level, int threads, const TRgbBitmap& Source, TRgbBitmap& Dest,
                           TFilterKernel Kernel, float Support) {
    RunTwoPasses(Source, Dest, Kernel, Support, PassesFor(level), threads);
}

void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    static const TSimdLevel level = DetectSimdLevel();
    ResampleBitmapAtLevel(level, ThreadsFor(Source, Dest), Source, Dest, Kernel, Support);
}

}  // namespace galerie
