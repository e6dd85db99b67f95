// Helpers of the resampler tests: both forms of the resampler, and images made in code.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"
#include "resample/resample.h"
#include "resample/vector_passes.h"

namespace galerie::test {

using ResampleFunction = void (*)(const TRgbBitmap&, TRgbBitmap&, TFilterKernel, float);

struct ResampleForm {
    const char* name;
    ResampleFunction resample;
};

inline const ResampleForm kResampleForms[] = {
    {"Reference", ResampleBitmapReference},
    {"Production", ResampleBitmap},
};

// The instruction set levels this CPU runs, the long double one first.
inline std::vector<TSimdLevel> LevelsOfThisCpu() {
    std::vector<TSimdLevel> levels = {TSimdLevel::Scalar};
    const TSimdLevel best = DetectSimdLevel();
    if (best == TSimdLevel::Avx2 || best == TSimdLevel::Avx512) levels.push_back(TSimdLevel::Avx2);
    if (best == TSimdLevel::Avx512) levels.push_back(TSimdLevel::Avx512);
    return levels;
}

// Rows all equal to one grey row (blue = green = red = the level).
inline TRgbBitmap GreyRows(const std::vector<int>& row, int height) {
    TRgbBitmap bitmap(static_cast<std::int32_t>(row.size()), height);
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < row.size(); ++x)
            for (int c = 0; c < 3; ++c) bitmap.ScanLine(y)[x * 3 + c] = static_cast<std::uint8_t>(row[x]);
    return bitmap;
}

// One channel of one row as integers.
inline std::vector<int> RowLevels(const TRgbBitmap& bitmap, int y, int channel) {
    std::vector<int> levels;
    for (int x = 0; x < bitmap.Width(); ++x) levels.push_back(bitmap.ScanLine(y)[x * 3 + channel]);
    return levels;
}

// The message of what run() throws, or "no error".
template <typename Run>
std::string MessageOf(Run run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Noise from a small fixed generator, so failures repeat.
inline TRgbBitmap NoiseBitmap(int width, int height, std::uint32_t seed) {
    TRgbBitmap bitmap(width, height);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height * 3; ++i) {
        state = state * 1664525u + 1013904223u;
        bitmap.Data()[i] = static_cast<std::uint8_t>(state >> 24);
    }
    return bitmap;
}

}  // namespace galerie::test
