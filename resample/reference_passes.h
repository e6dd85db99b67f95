// The passes term by term in long double: the form the fast passes must match bit for bit,
// and the pieces of it that the fast passes fall back on for the few sums they leave.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/tap_list.h"
#include "resample/two_pass.h"

namespace galerie {

// sum + value * weight, formed in long double and stored as a float.
inline float AddWeighted(float sum, std::uint8_t value, float weight) {
    return static_cast<float>(static_cast<long double>(sum) + static_cast<long double>(value) * weight);
}

// Above 255 gives 255; 0 or more gives the nearest integer, ties to even; anything else
// (negative, or NaN from a kernel that returns one) gives 0.
inline std::uint8_t ByteFromSum(float sum) {
    if (sum > 255.0f) return 255;
    if (!(sum >= 0.0f)) return 0;
    const float whole = std::floor(sum);
    const float fraction = sum - whole;  // exact: both lie in the same or adjacent binades
    auto result = static_cast<std::uint32_t>(whole);
    if (fraction > 0.5f || (fraction == 0.5f && (result & 1u) != 0)) ++result;
    return static_cast<std::uint8_t>(result);
}

void HorizontalPassReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work);
void VerticalPassReference(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists);

// The same steps over part of the bitmap: source rows [first, last) of the horizontal
// pass, work columns [first, last) of the vertical pass.
void HorizontalRowsReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                             std::int32_t first, std::int32_t last);
void VerticalColumnsReference(TRowWalk work, TRowWalk dest, const std::vector<TTapList>& lists, std::int32_t first,
                              std::int32_t last);

// The long double passes spread over threads (TSimdLevel::Scalar): rows of the
// horizontal pass and columns of the vertical pass in parts.
void HorizontalPassScalar(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads);
void VerticalPassScalar(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads);

// One output pixel: the three channel sums of list over the pixels that pixelOf(index)
// points at (3 bytes each), written as bytes to out.
template <typename PixelOf>
inline void OutputPixelReference(const TTapList& list, PixelOf pixelOf, std::uint8_t* out) {
    float blue = 0.0f, green = 0.0f, red = 0.0f;
    for (std::int32_t k = 0; k < list.TapCount; ++k) {
        const TWeightTap& tap = list.Taps[static_cast<std::size_t>(k)];
        const std::uint8_t* pixel = pixelOf(tap.SourceIndex);
        blue = AddWeighted(blue, pixel[0], tap.Weight);
        green = AddWeighted(green, pixel[1], tap.Weight);
        red = AddWeighted(red, pixel[2], tap.Weight);
    }
    out[0] = ByteFromSum(blue);
    out[1] = ByteFromSum(green);
    out[2] = ByteFromSum(red);
}

// One row of the horizontal pass in long double: the width pixels of out from the source
// row in (3 bytes a pixel), one list per output pixel.
inline void HorizontalRowReference(const std::vector<TTapList>& lists, const std::uint8_t* in, std::uint8_t* out,
                                   std::int32_t width) {
    const auto pixelOf = [in](std::int32_t x) { return in + static_cast<std::ptrdiff_t>(x) * 3; };
    for (std::int32_t i = 0; i < width; ++i)
        OutputPixelReference(lists[static_cast<std::size_t>(i)], pixelOf, out + static_cast<std::ptrdiff_t>(i) * 3);
}

// Rows a block of the vector horizontal pass holds: sixteen rows make the sixteen lanes.
inline constexpr int kBlockRows = 16;

// Column i of a block's rows in long double, written into the block's byte tile
// (out[(i * 3 + channel) * 16 + row]).
inline void HorizontalColumnReference(const TTapList& list, const std::uint8_t* const rows[kBlockRows], int count,
                                      std::int32_t i, std::uint8_t* out) {
    for (int r = 0; r < count; ++r) {
        std::uint8_t pixel[3];
        const std::uint8_t* in = rows[r];
        OutputPixelReference(
            list, [in](std::int32_t x) { return in + static_cast<std::ptrdiff_t>(x) * 3; }, pixel);
        for (int c = 0; c < 3; ++c) out[(static_cast<std::size_t>(i) * 3 + c) * kBlockRows + r] = pixel[c];
    }
}

// Row j of the vertical pass in long double, bytes [from, 3 * width).
inline void VerticalRowReference(const TTapList& list, TRowWalk work, std::uint8_t* out, std::int32_t from,
                                 std::int32_t bytes) {
    for (std::int32_t b = from; b < bytes; ++b) {
        float sum = 0.0f;
        for (std::int32_t k = 0; k < list.TapCount; ++k) {
            const TWeightTap& tap = list.Taps[static_cast<std::size_t>(k)];
            sum = AddWeighted(sum, work.Row0[tap.SourceIndex * work.Step + b], tap.Weight);
        }
        out[b] = ByteFromSum(sum);
    }
}

}  // namespace galerie
