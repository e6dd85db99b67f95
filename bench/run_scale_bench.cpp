// A whole run's cost per photograph as the list grows: galerie-cli's engine on one thread
// (as `galerie-cli -q --jobs 1`) over 250 and over 2000 small photographs with an EXIF
// record, dates on. The photographs are 64 x 48 and the limits their own size, so that the
// per-photograph work (files, checks, EXIF, page) dominates rather than the pixels: a cost
// that grows with the list shows here first. The baseline is the 250-photograph run: each
// round runs both lists one after the other, so that both see the machine alike, and both
// are summed up by the same statistic, the best round. "ms_per_photo_250" and
// "ms_per_photo_2000" are those costs, "vs_250" the second against the first (1.0: linear);
// the time column is the 2000 list's cost per photograph, the mean of the rounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/options.h"
#include "cli/progress_reporter.h"
#include "fuzz/jpeg_samples.h"
#include "gallery/gallery.h"
#include "platform/files.h"
#include "resample/resample.h"

namespace galerie::bench {
namespace {

namespace fs = std::filesystem;

constexpr int kBaselinePhotographs = 250;

// A folder of its own under the system's temporary folder, removed at exit.
class TScratch {
public:
    TScratch() : path_(fs::temp_directory_path() / ("galerie-run-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TScratch() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TScratch& Scratch() {
    static TScratch scratch;
    return scratch;
}

// The list of n photographs, written once per n.
const std::vector<std::string>& Photographs(int n) {
    static std::map<int, std::vector<std::string>> lists;
    auto& list = lists[n];
    if (!list.empty()) return list;
    const samples::TBytes photo = samples::WithSegmentAfterSoi(samples::Encode({.width = 64, .height = 48}), 0xE1,
                                                               samples::ExifPayload(false, 1, "2024:05:06 07:08:09"));
    const fs::path folder = Scratch().Path() / ("src" + std::to_string(n));
    fs::create_directories(folder);
    for (int i = 0; i < n; ++i) {
        list.push_back((folder / ("p" + std::to_string(i) + ".jpg")).string());
        WriteWholeFile(list.back(), photo);
    }
    return list;
}

struct TNullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
};

// One whole run over n photographs into a fresh output folder.
void RunGallery(int n) {
    cli::TCliOptions options;
    options.photos = Photographs(n);
    options.outputFolder = (Scratch().Path() / ("out" + std::to_string(n))).string() + "/";
    options.previewMaxWidth = options.previewMaxHeight = "32";
    options.imageMaxWidth = "64";
    options.imageMaxHeight = "48";
    options.dateCaptions = true;
    options.quiet = true;
    std::error_code ec;
    fs::remove_all(options.outputFolder, ec);

    TNullBuffer nothing;
    std::ostream messages(&nothing);
    cli::TCliSettings settings(options);
    cli::TProgressReporter progress(stderr, true, false);
    cli::TCliHost host(options.photos, progress, messages, true);
    const TResampleThreadsScope oneCore(1);
    TGallery gallery(settings, host);
    gallery.GenerateOrStop();
}

double SecondsPerPhotograph(int n) {
    const double start = ThreadSeconds();
    RunGallery(n);
    return (ThreadSeconds() - start) / n;
}

constexpr int kLargePhotographs = 2000;

void BM_RunPerPhotograph(benchmark::State& state) {
    Photographs(kBaselinePhotographs);  // written before the clock starts
    Photographs(kLargePhotographs);
    double best250 = 0;
    double best2000 = 0;
    bool first = true;
    for (auto _ : state) {
        const double small = SecondsPerPhotograph(kBaselinePhotographs);
        const double large = SecondsPerPhotograph(kLargePhotographs);
        state.SetIterationTime(large);
        best250 = first ? small : std::min(best250, small);
        best2000 = first ? large : std::min(best2000, large);
        first = false;
    }
    state.counters["ms_per_photo_250"] = best250 * 1e3;
    state.counters["ms_per_photo_2000"] = best2000 * 1e3;
    state.counters["vs_250"] = best2000 / best250;
}
BENCHMARK(BM_RunPerPhotograph)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace galerie::bench

BENCHMARK_MAIN();
