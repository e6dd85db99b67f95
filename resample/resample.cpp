#include "resample/resample.h"

#include "resample/resample_simd.h"
#include "resample/resample_threads.h"
#include "resample/simd_passes.h"
#include "resample/two_pass.h"

namespace galerie {

void ResampleBitmapAtLevel(TSimdLevel level, int threads, const TRgbBitmap& Source, TRgbBitmap& Dest,
                           TFilterKernel Kernel, float Support) {
    RunTwoPasses(Source, Dest, Kernel, Support, PassesFor(level), threads);
}

void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    static const TSimdLevel level = DetectSimdLevel();
    ResampleBitmapAtLevel(level, ResampleThreads(), Source, Dest, Kernel, Support);
}

}  // namespace galerie
