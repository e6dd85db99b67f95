// Speed of the resampler's fast passes against the long double reference form, on a
// photograph-sized source taken to the gallery's two output sizes. Each fast benchmark
// reports "x_reference": how many times faster it ran than the reference in this run.
#include <cstdint>
#include <ctime>
#include <map>
#include <utility>

#include <benchmark/benchmark.h>

#include "resample/resample.h"
#include "resample/resample_simd.h"
#include "resample/tap_list.h"

namespace galerie {
namespace {

constexpr int kSourceWidth = 4000;
constexpr int kSourceHeight = 3000;

const TRgbBitmap& Source() {
    static const TRgbBitmap source = [] {
        TRgbBitmap bitmap(kSourceWidth, kSourceHeight);
        std::uint32_t state = 1;
        for (std::size_t i = 0; i < std::size_t{kSourceWidth} * kSourceHeight * 3; ++i) {
            state = state * 1664525u + 1013904223u;
            bitmap.Data()[i] = static_cast<std::uint8_t>(state >> 24);
        }
        return bitmap;
    }();
    return source;
}

// Multiply-adds of one call: every tap of every list, three channels, over all rows
// (horizontal) and all destination columns (vertical).
double MultiplyAdds(int dw, int dh) {
    double total = 0;
    const auto count = [](int n, int d) {
        const std::vector<TTapList> lists =
            BuildTapLists(n, d, MakeAxisFilter(AxisScaleFactor(n, d), 3.0f, d), Lanczos3Kernel);
        double taps = 0;
        for (const TTapList& list : lists) taps += list.TapCount;
        return taps;
    };
    total += count(kSourceWidth, dw) * kSourceHeight * 3;
    total += count(kSourceHeight, dh) * dw * 3;
    return total;
}

// CPU seconds of this thread: other work on the machine does not count against a run.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of one reference call for a destination size, measured once per run.
double ReferenceSeconds(int dw, int dh) {
    static std::map<std::pair<int, int>, double> seconds;
    const auto key = std::make_pair(dw, dh);
    if (const auto found = seconds.find(key); found != seconds.end()) return found->second;
    TRgbBitmap dest(dw, dh);
    const double start = ThreadSeconds();
    ResampleBitmapReference(Source(), dest, Lanczos3Kernel, 3.0f);
    return seconds[key] = ThreadSeconds() - start;
}

void Run(benchmark::State& state, void (*resample)(const TRgbBitmap&, TRgbBitmap&, TFilterKernel, float),
         bool compare) {
    const int dw = static_cast<int>(state.range(0));
    const int dh = static_cast<int>(state.range(1));
    const double reference = compare ? ReferenceSeconds(dw, dh) : 0;
    const TRgbBitmap& source = Source();
    TRgbBitmap dest(dw, dh);
    double spent = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        resample(source, dest, Lanczos3Kernel, 3.0f);
        spent += ThreadSeconds() - start;
        benchmark::DoNotOptimize(dest.Data());
    }
    state.counters["madds"] = benchmark::Counter(MultiplyAdds(dw, dh) * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
    if (compare) state.counters["x_reference"] = reference / (spent / static_cast<double>(state.iterations()));
}

void BM_Reference(benchmark::State& state) { Run(state, ResampleBitmapReference, false); }

void BM_ResampleBitmap(benchmark::State& state) { Run(state, ResampleBitmap, true); }

template <TSimdLevel Level>
void BM_Level(benchmark::State& state) {
    if (static_cast<int>(Level) > static_cast<int>(DetectSimdLevel())) {
        state.SkipWithError("this CPU lacks the instructions");
        return;
    }
    Run(state, [](const TRgbBitmap& s, TRgbBitmap& d, TFilterKernel k, float w) { ResampleBitmapAtLevel(Level, s, d, k, w); },
        true);
}

#define GALERIE_SIZES ->Args({800, 600})->Args({120, 90})->Unit(benchmark::kMillisecond)

BENCHMARK(BM_Reference) GALERIE_SIZES->Iterations(1);
BENCHMARK(BM_ResampleBitmap) GALERIE_SIZES;
BENCHMARK(BM_Level<TSimdLevel::Avx2>) GALERIE_SIZES;
BENCHMARK(BM_Level<TSimdLevel::Avx512>) GALERIE_SIZES;

}  // namespace
}  // namespace galerie

BENCHMARK_MAIN();
