// Speed of TJPEGImage::DecodeTo, the one cost a conversion cannot avoid, on a photograph of
// the benchmark corpus: the largest baseline file in $CORPUS (default /tmp/perfcorpus),
// or, without a corpus, a 24-megapixel photograph-like image encoded here.
//
//   DecodeTo/<file>  a fresh bitmap per decode, as a conversion does; "x_libjpeg" is how
//       many times less CPU time it took than the baseline LibjpegIntoKeptBuffer/<file>:
//       libjpeg with the same settings decoding into one buffer allocated and touched
//       before the timing (what djpeg does), so the ratio shows our own cost around the
//       library: the bitmap's memory, the header read twice, the error handling.
//   BothImagesRowFed/<file>  the command line's way to a photograph's preview (120 pixels)
//       and display image (800 pixels): the decoded rows fed to both horizontal passes as
//       they come, then both vertical passes. "x_whole" is how many times less CPU time it
//       took than the window's way, measured in the same run: DecodeTo, then ResampleBitmap
//       for each image; "x_libjpeg" as above.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include <benchmark/benchmark.h>

#include "bench/bench_support.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "resample/resample.h"
#include "resample/row_fed_resampler.h"

namespace galerie {
namespace {

using bench::BaselineSeconds;
using bench::ThreadSeconds;

struct TPhotograph {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Smooth shading with fine grain, 6000 x 4000: compresses and decodes like a photograph.
TPhotograph MadePhotograph() {
    constexpr int kWidth = 6000, kHeight = 4000;
    TRgbBitmap bitmap(kWidth, kHeight, TPixelInit::Unspecified);
    std::uint32_t state = 7;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                state = state * 1664525u + 1013904223u;
                const double shade = 128 + 90 * std::sin(x * 0.002 * (c + 1)) * std::cos(y * 0.003);
                const double grain = static_cast<int>(state >> 29) - 4;
                row[x * 3 + c] = static_cast<std::uint8_t>(std::clamp(shade + grain, 0.0, 255.0));
            }
    }
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    return {"made-6000x4000", jpeg.Encode()};
}

TPhotograph Photograph() {
    const char* corpus = std::getenv("CORPUS");
    const std::filesystem::path folder = corpus ? corpus : "/tmp/perfcorpus";
    std::error_code error;
    TPhotograph best;
    std::int64_t bestPixels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".jpg") continue;
        TJPEGImage jpeg;
        jpeg.LoadFromFile(entry.path().string());
        const std::int64_t pixels = std::int64_t{jpeg.Width()} * jpeg.Height();
        if (jpeg.ProgressiveEncoding() || pixels <= bestPixels) continue;
        bestPixels = pixels;
        best = {entry.path().filename().string(), jpeg.TakeCompressedData()};
    }
    return best.bytes.empty() ? MadePhotograph() : best;
}

const TPhotograph& ThePhotograph() {
    static const TPhotograph photograph = Photograph();
    return photograph;
}

// libjpeg as djpeg drives it: float inverse DCT, BGR out, rows into a buffer kept between
// decodes. Errors end the benchmark program, which only ever reads a valid file.
struct TErrorExit {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void DecodeIntoKeptBuffer(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& pixels) {
    jpeg_decompress_struct cinfo{};
    TErrorExit err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<TErrorExit*>(info->err)->jump, 1); };
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fputs("decode_bench: libjpeg failed\n", stderr);
        std::exit(1);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    if (pixels.size() < stride * cinfo.output_height) pixels.assign(stride * cinfo.output_height, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void BM_LibjpegIntoKeptBuffer(benchmark::State& state) {
    const TPhotograph& photograph = ThePhotograph();
    std::vector<std::uint8_t> pixels;
    DecodeIntoKeptBuffer(photograph.bytes, pixels);  // allocates and touches the buffer
    for (auto _ : state) {
        DecodeIntoKeptBuffer(photograph.bytes, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(photograph.name);
}

void BM_DecodeTo(benchmark::State& state) {
    const TPhotograph& photograph = ThePhotograph();
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(photograph.bytes);
    std::vector<std::uint8_t> kept;
    const double baseline = BaselineSeconds(
        "libjpeg into a kept buffer", [&] { DecodeIntoKeptBuffer(photograph.bytes, kept); }, ThreadSeconds, 3);
    double spent = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        {
            TRgbBitmap bitmap;
            jpeg.DecodeTo(bitmap);
            benchmark::DoNotOptimize(bitmap.Data());
        }  // freed inside the timing, as each conversion frees its photograph
        spent += ThreadSeconds() - start;
    }
    state.counters["x_libjpeg"] = baseline / (spent / static_cast<double>(state.iterations()));
    state.SetLabel(photograph.name);
}

// The two images' sizes: the longer side 120 and 800 pixels.
struct TTwoSizes {
    TRgbBitmap preview, display;
};

TTwoSizes TargetsFor(std::int32_t width, std::int32_t height) {
    const auto side = [&](std::int32_t limit, std::int32_t own) {
        return static_cast<std::int32_t>(std::lround(static_cast<double>(own) * limit / std::max(width, height)));
    };
    return {TRgbBitmap(side(120, width), side(120, height), TPixelInit::Unspecified),
            TRgbBitmap(side(800, width), side(800, height), TPixelInit::Unspecified)};
}

void BothImagesWhole(const TJPEGImage& jpeg, TTwoSizes& out) {
    TRgbBitmap bitmap;
    jpeg.DecodeTo(bitmap);
    ResampleBitmap(bitmap, out.preview, Lanczos3Kernel, 3.0f);
    ResampleBitmap(bitmap, out.display, Lanczos3Kernel, 3.0f);
}

void BothImagesRowFed(const TJPEGImage& jpeg, TTwoSizes& out) {
    TRowFedResampler fed(jpeg.Width(), jpeg.Height(), {out.preview.Width(), out.display.Width()}, Lanczos3Kernel, 3.0f);
    jpeg.DecodeRows(fed.RowBuffers(), TRowFedResampler::kRowsAtOnce, [&fed](int count) { fed.AddRows(count); });
    ResampleVertically(fed.TakeWork(0), out.preview, Lanczos3Kernel, 3.0f);
    ResampleVertically(fed.TakeWork(1), out.display, Lanczos3Kernel, 3.0f);
}

void BM_BothImagesRowFed(benchmark::State& state) {
    const TPhotograph& photograph = ThePhotograph();
    const TResampleThreadsScope oneThread(1);  // as each photograph of --jobs N is made
    const TKeepLargeBlocks keep;               // as in a run
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(photograph.bytes);
    TTwoSizes whole = TargetsFor(jpeg.Width(), jpeg.Height());
    TTwoSizes fed = TargetsFor(jpeg.Width(), jpeg.Height());
    std::vector<std::uint8_t> kept;
    const double libjpeg = BaselineSeconds(
        "libjpeg into a kept buffer", [&] { DecodeIntoKeptBuffer(photograph.bytes, kept); }, ThreadSeconds, 3);
    BothImagesWhole(jpeg, whole);  // the kept blocks' pages touched once, as after a run's first photograph
    const double baseline = BaselineSeconds(
        "DecodeTo and ResampleBitmap twice", [&] { BothImagesWhole(jpeg, whole); }, ThreadSeconds, 3);
    BothImagesRowFed(jpeg, fed);
    if (!(fed.preview == whole.preview) || !(fed.display == whole.display)) {
        state.SkipWithError("the row-fed images differ from the whole-source ones");
        return;
    }
    double spent = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        BothImagesRowFed(jpeg, fed);
        benchmark::DoNotOptimize(fed.display.Data());
        spent += ThreadSeconds() - start;
    }
    const double each = spent / static_cast<double>(state.iterations());
    state.counters["x_whole"] = baseline / each;
    state.counters["x_libjpeg"] = libjpeg / each;
    state.SetLabel(photograph.name);
}

BENCHMARK(BM_LibjpegIntoKeptBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BothImagesRowFed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace galerie

BENCHMARK_MAIN();
