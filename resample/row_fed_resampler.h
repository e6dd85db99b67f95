// ResampleBitmap for a source that arrives a block of rows at a time, as a decoder gives
// it, taken to one or more destination widths at once. The horizontal pass runs on each
// block while its rows are still in cache and turns the block into floats once for every
// width; what stays per width is its work bitmap (destination width x source height), so
// the whole source never needs to be in memory. The bytes are ResampleBitmap's exactly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/kernels.h"

namespace galerie {

struct TRowFedTarget;
enum class TSimdLevel;  // vector_passes.h

class TRowFedResampler {
public:
    // Rows handed over at once at most.
    static constexpr int kRowsAtOnce = 16;

    // Fails as ResampleBitmap would before its horizontal pass: "Source bitmap too small",
    // "Invalid filter support", "Floating point division by zero" (a width of 1 from a
    // wider source), and "Out of memory" for work bitmaps that cannot be had. Every width
    // must be at least 1.
    TRowFedResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, const std::vector<std::int32_t>& widths,
                     TFilterKernel kernel, float support);
    // The same with the passes of a chosen level, for tests that compare the levels this
    // CPU runs; the level must not exceed DetectSimdLevel().
    TRowFedResampler(std::int32_t sourceWidth, std::int32_t sourceHeight, const std::vector<std::int32_t>& widths,
                     TFilterKernel kernel, float support, TSimdLevel level);
    ~TRowFedResampler();
    TRowFedResampler(const TRowFedResampler&) = delete;
    TRowFedResampler& operator=(const TRowFedResampler&) = delete;

    // Where the next rows go: kRowsAtOnce buffers of sourceWidth pixels, 3 bytes each.
    std::uint8_t* const* RowBuffers() { return rowPointers_.data(); }
    // The first count (1 .. kRowsAtOnce) buffers hold the next rows of the source, top to
    // bottom; their horizontal passes run now. Rows beyond the source's height are refused.
    void AddRows(int count);
    // Rows handed over so far.
    std::int32_t RowsDone() const { return rowsDone_; }

    // Once every row is in: width k's work bitmap, for ResampleVertically.
    TRgbBitmap TakeWork(std::size_t k);

private:
    std::int32_t sourceWidth_;
    std::int32_t sourceHeight_;
    std::int32_t rowsDone_ = 0;
    TSimdLevel level_;
    bool vector_ = false;
    std::vector<TRowFedTarget> targets_;
    std::unique_ptr<std::uint8_t[]> rows_;
    std::vector<std::uint8_t*> rowPointers_;
    std::unique_ptr<float[]> tile_;
};

// The vertical half of ResampleBitmap: Dest from a work bitmap whose rows are the
// source's rows taken to Dest's width, as TRowFedResampler makes it. Fails like
// ResampleBitmap ("Scan line index out of range" for fewer than two rows on either side).
void ResampleVertically(const TRgbBitmap& work, TRgbBitmap& Dest, TFilterKernel Kernel, float Support);

}  // namespace galerie
