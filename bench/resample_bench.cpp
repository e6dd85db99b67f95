// Speed of the resampler on a photograph-sized source (4000 x 3000) taken to the gallery's
// display size (800 x 600) and, for Lanczos3, its preview size (120 x 90).
//
//   Pass/<pass>/<kernel>/<size>/<level>/threads:<n>  one pass on its own; "madds" counts the
//       multiply-adds of the taps per second. On one thread "x_reference" is how many times
//       less CPU time it took than the long double reference pass of the same kernel and
//       size; on more threads "x_one_thread" is how many times less wall time it took than
//       the same pass on one thread.
//   ResampleBitmap/<size>/threads:<n>  the whole call as the gallery makes it, with the
//       same two ratios against ResampleBitmapReference and against one thread.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "resample/kernels.h"
#include "resample/reference_passes.h"
#include "resample/resample.h"
#include "resample/tap_list.h"
#include "resample/vector_passes.h"

namespace galerie {
namespace {

using bench::BaselineSeconds;
using bench::ThreadSeconds;
using bench::WallSeconds;

constexpr int kSourceWidth = 4000;
constexpr int kSourceHeight = 3000;

// Noise: every tap reads a different value, as in a detailed photograph.
TRgbBitmap NoiseBitmap(int width, int height) {
    TRgbBitmap bitmap(width, height, TPixelInit::Unspecified);
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < bitmap.ByteCount(); ++i) {
        state = state * 1664525u + 1013904223u;
        bitmap.Data()[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return bitmap;
}

const TRgbBitmap& Source() {
    static const TRgbBitmap source = NoiseBitmap(kSourceWidth, kSourceHeight);
    return source;
}

// The work bitmap the vertical pass reads: the source's rows already at the destination width.
TRgbBitmap& WorkOfWidth(int width) {
    static std::map<int, TRgbBitmap> works;
    auto found = works.find(width);
    if (found == works.end()) found = works.emplace(width, NoiseBitmap(width, kSourceHeight)).first;
    return found->second;
}

std::vector<TTapList> Lists(int n, int d, const TNamedFilter& filter) {
    return BuildTapLists(n, d, MakeAxisFilter(AxisScaleFactor(n, d), filter.Support, d), filter.Kernel);
}

double TapCount(const std::vector<TTapList>& lists) {
    double taps = 0;
    for (const TTapList& list : lists) taps += list.TapCount;
    return taps;
}

struct TPassCase {
    bool horizontal;
    TNamedFilter filter;
    int dw, dh;
    TSimdLevel level;
    int threads;
};

// One pass of a case; reference runs the long double pass instead of the case's level.
struct TPassRun {
    explicit TPassRun(const TPassCase& c)
        : c_(c),
          lists_(c.horizontal ? Lists(kSourceWidth, c.dw, c.filter) : Lists(kSourceHeight, c.dh, c.filter)),
          work_(c.dw, kSourceHeight, TPixelInit::Unspecified),
          dest_(c.dw, c.dh, TPixelInit::Unspecified) {}

    double MultiplyAdds() const { return TapCount(lists_) * 3 * (c_.horizontal ? kSourceHeight : c_.dw); }

    void Run(bool reference) {
        const TPassFunctions passes =
            reference ? TPassFunctions{HorizontalPassScalar, VerticalPassScalar} : PassesFor(c_.level);
        const int threads = reference ? 1 : c_.threads;
        if (c_.horizontal) {
            passes.Horizontal(Source(), lists_, work_, threads);
        } else {
            TRgbBitmap& work = WorkOfWidth(c_.dw);
            passes.Vertical({work.ScanLine(0), work.Stride()}, {dest_.ScanLine(0), dest_.Stride()}, c_.dw, lists_,
                            threads);
        }
        benchmark::DoNotOptimize(work_.Data());
        benchmark::DoNotOptimize(dest_.Data());
    }

private:
    TPassCase c_;
    std::vector<TTapList> lists_;
    TRgbBitmap work_;
    TRgbBitmap dest_;
};

std::string SizeName(int dw, int dh) { return std::to_string(dw) + "x" + std::to_string(dh); }

std::string PassName(const TPassCase& c) {
    return std::string(c.horizontal ? "Horizontal/" : "Vertical/") + c.filter.Name + "/" + SizeName(c.dw, c.dh);
}

void BenchPass(benchmark::State& state, TPassCase c) {
    TPassRun run(c);
    const std::string name = PassName(c);
    double baseline;
    if (c.threads == 1) {
        baseline = BaselineSeconds(
            "reference " + name, [&] { run.Run(true); }, ThreadSeconds);
    } else {
        TPassCase one = c;
        one.threads = 1;
        TPassRun single(one);
        baseline = BaselineSeconds(
            name + " " + SimdLevelName(c.level) + " one thread", [&] { single.Run(false); }, WallSeconds, 3);
    }
    double (*clock)() = c.threads == 1 ? ThreadSeconds : WallSeconds;
    double spent = 0;
    for (auto _ : state) {
        const double start = clock();
        run.Run(false);
        spent += clock() - start;
    }
    const double perRun = spent / static_cast<double>(state.iterations());
    state.counters["madds"] = benchmark::Counter(run.MultiplyAdds() / perRun);
    state.counters[c.threads == 1 ? "x_reference" : "x_one_thread"] = baseline / perRun;
}

void BenchResampleBitmap(benchmark::State& state, int dw, int dh, int threads) {
    const TSimdLevel level = DetectSimdLevel();
    const TRgbBitmap& source = Source();
    TRgbBitmap dest(dw, dh, TPixelInit::Unspecified);
    double baseline;
    if (threads == 1) {
        baseline = BaselineSeconds(
            "ResampleBitmapReference " + SizeName(dw, dh),
            [&] { ResampleBitmapReference(source, dest, Lanczos3Kernel, 3.0f); }, ThreadSeconds);
    } else {
        baseline = BaselineSeconds(
            "ResampleBitmap one thread " + SizeName(dw, dh),
            [&] { ResampleBitmapAtLevel(level, 1, source, dest, Lanczos3Kernel, 3.0f); }, WallSeconds, 3);
    }
    double (*clock)() = threads == 1 ? ThreadSeconds : WallSeconds;
    double spent = 0;
    for (auto _ : state) {
        const double start = clock();
        ResampleBitmapAtLevel(level, threads, source, dest, Lanczos3Kernel, 3.0f);
        spent += clock() - start;
        benchmark::DoNotOptimize(dest.Data());
    }
    const double perRun = spent / static_cast<double>(state.iterations());
    state.counters[threads == 1 ? "x_reference" : "x_one_thread"] = baseline / perRun;
}

void Register() {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<int> threadCounts = {1};
    if (cores > 1) threadCounts.push_back(cores);
    std::vector<TSimdLevel> levels;
    if (DetectSimdLevel() != TSimdLevel::Scalar) levels.push_back(TSimdLevel::Avx2);
    if (DetectSimdLevel() == TSimdLevel::Avx512) levels.push_back(TSimdLevel::Avx512);

    for (const bool horizontal : {true, false})
        for (const TNamedFilter& filter : FilterCatalogue)
            for (const TSimdLevel level : levels) {
                const bool lanczos = std::string(filter.Name) == "Lanczos3";
                std::vector<std::pair<int, int>> sizes = {{800, 600}};
                if (lanczos) sizes.push_back({120, 90});
                for (const auto& [dw, dh] : sizes)
                    for (const int threads : threadCounts) {
                        if (threads > 1 && !lanczos) continue;
                        const TPassCase c{horizontal, filter, dw, dh, level, threads};
                        benchmark::RegisterBenchmark(
                            ("Pass/" + PassName(c) + "/" + SimdLevelName(level) + "/threads:" + std::to_string(threads))
                                .c_str(),
                            BenchPass, c)
                            ->Unit(benchmark::kMillisecond);
                    }
            }
    for (const auto& [dw, dh] : {std::pair{800, 600}, std::pair{120, 90}})
        for (const int threads : threadCounts)
            benchmark::RegisterBenchmark(
                ("ResampleBitmap/" + SizeName(dw, dh) + "/threads:" + std::to_string(threads)).c_str(),
                BenchResampleBitmap, dw, dh, threads)
                ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace galerie

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    galerie::Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
