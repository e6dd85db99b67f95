// Which form of the passes a call runs, on how many threads.
#include "resample/resample.h"

#include <algorithm>
#include <cstdint>

#include "resample/reference_passes.h"
#include "resample/two_pass.h"
#include "resample/vector_passes.h"

namespace galerie {

namespace {

// Source and destination pixels that make one more thread worth starting: a quarter of a
// megapixel takes the vector passes a millisecond or so, many times what a thread costs.
// Thumbnails and other small calls stay on the caller's thread.
constexpr std::int64_t kPixelsPerThread = std::int64_t{1} << 18;

}  // namespace

int ThreadsFor(const TRgbBitmap& Source, const TRgbBitmap& Dest) {
    const std::int64_t pixels =
        std::int64_t{Source.Width()} * Source.Height() + std::int64_t{Dest.Width()} * Dest.Height();
    return static_cast<int>(std::clamp<std::int64_t>(pixels / kPixelsPerThread, 1, ResampleThreads()));
}

TSimdLevel BestSimdLevel() {
    static const TSimdLevel level = DetectSimdLevel();
    return level;
}

TSimdLevel DetectSimdLevel() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"))
        return TSimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return TSimdLevel::Avx2;
    return TSimdLevel::Scalar;
}

const char* SimdLevelName(TSimdLevel level) {
    switch (level) {
        case TSimdLevel::Avx512: return "AVX-512";
        case TSimdLevel::Avx2: return "AVX2";
        case TSimdLevel::Scalar: break;
    }
    return "scalar";
}

TPassFunctions PassesFor(TSimdLevel level) {
    switch (level) {
        case TSimdLevel::Avx512: return {HorizontalPassAvx512, VerticalPassAvx512};
        case TSimdLevel::Avx2: return {HorizontalPassAvx2, VerticalPassAvx2};
        case TSimdLevel::Scalar: break;
    }
    return {HorizontalPassScalar, VerticalPassScalar};
}

void ResampleBitmapAtLevel(TSimdLevel level, int threads, const TRgbBitmap& Source, TRgbBitmap& Dest,
                           TFilterKernel Kernel, float Support) {
    RunTwoPasses(Source, Dest, Kernel, Support, PassesFor(level), threads);
}

void ResampleBitmap(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    ResampleBitmapAtLevel(BestSimdLevel(), ThreadsFor(Source, Dest), Source, Dest, Kernel, Support);
}

void ResampleBitmapReference(const TRgbBitmap& Source, TRgbBitmap& Dest, TFilterKernel Kernel, float Support) {
    // The yardstick stays on the caller's thread and walks the bitmaps in the order of the steps.
    static constexpr TPassFunctions kReferencePasses{
        [](const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int) {
            HorizontalPassReference(source, lists, work);
        },
        [](TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists, int) {
            VerticalPassReference(work, dest, width, lists);
        }};
    RunTwoPasses(Source, Dest, Kernel, Support, kReferencePasses, 1);
}

}  // namespace galerie
