// ResampleBitmap for a photograph that arrives in decoded rows but is to be resampled
// turned so that its sides swap (a quarter turn, or a mirror along a diagonal), without
// the photograph or its turned copy ever being whole in memory. The turned image's columns
// are the decoded rows, so its horizontal pass sums decoded rows: it runs, one output
// column at a time, as soon as the rows it needs are in, on a window of the rows still
// needed. Its vertical pass sums along the decoded columns and runs at the end. Every sum
// is the one ResampleBitmap forms on the turned image, tap for tap, so the bytes are the
// same.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"
#include "resample/tap_list.h"

namespace galerie {

enum class TSimdLevel;  // vector_passes.h

// How the turned image lies in the decoded one (width W, height H): its pixel (x, y) is the
// decoded pixel in row x (H - 1 - x when reverseRows) and column y (W - 1 - y when
// reverseColumns). A clockwise quarter turn reverses the rows, a counter-clockwise one the
// columns, the transverse mirror both and the transpose neither.
struct TSwappedSides {
    bool reverseRows = false;
    bool reverseColumns = false;
};

class TTurnedRowFedResampler {
public:
    static constexpr int kRowsAtOnce = 16;

    // decodedWidth x decodedHeight as decoded; widths are of the turned image (whose width
    // is decodedHeight). Fails as ResampleBitmap would before its passes on the turned
    // image. Every width must be at least 1.
    TTurnedRowFedResampler(std::int32_t decodedWidth, std::int32_t decodedHeight,
                           const std::vector<std::int32_t>& widths, TFilterKernel kernel, float support,
                           TSwappedSides sides);
    // The same with the passes of a chosen level, for tests.
    TTurnedRowFedResampler(std::int32_t decodedWidth, std::int32_t decodedHeight,
                           const std::vector<std::int32_t>& widths, TFilterKernel kernel, float support,
                           TSwappedSides sides, TSimdLevel level);
    ~TTurnedRowFedResampler();
    TTurnedRowFedResampler(const TTurnedRowFedResampler&) = delete;
    TTurnedRowFedResampler& operator=(const TTurnedRowFedResampler&) = delete;

    // Where the next decoded rows go: kRowsAtOnce buffers of decodedWidth pixels.
    std::uint8_t* const* RowBuffers() { return rowPointers_.data(); }
    // The first count (1 .. kRowsAtOnce) buffers hold the next decoded rows, top to bottom.
    void AddRows(int count);
    std::int32_t RowsDone() const { return rowsDone_; }

    // Once every row is in: width k's horizontal pass, transposed (row i holds the turned
    // image's output column i), for ResampleTransposedWork.
    TRgbBitmap TakeWork(std::size_t k);

private:
    struct TTarget;
    std::int32_t LowestRowNeeded() const;
    void MakeRoom(int count);
    void MakeReadyColumns();
    void MakeColumn(TTarget& target, std::int32_t i);

    std::int32_t width_;
    std::int32_t height_;
    TSwappedSides sides_;
    TSimdLevel level_;
    std::int32_t rowsDone_ = 0;
    std::vector<TTarget> targets_;
    std::unique_ptr<std::uint8_t[]> rows_;
    std::vector<std::uint8_t*> rowPointers_;
    // The decoded rows still needed: window_ holds rows windowFirst_ .. + windowRows_ - 1.
    std::vector<std::uint8_t> window_;
    std::int32_t windowFirst_ = 0;
    std::int32_t windowRows_ = 0;
    std::vector<std::uint8_t> column_;  // one output column before it is reversed
};

// The vertical half of ResampleBitmap on a turned image, from what
// TTurnedRowFedResampler::TakeWork gives: Dest is the turned image's target (its width the
// work's height). Fails like ResampleBitmap's vertical half.
void ResampleTransposedWork(const TRgbBitmap& work, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

}  // namespace galerie
