// The passes term by term in long double: the form the fast passes must match bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "resample/pixel_sum.h"
#include "resample/tap_list.h"
#include "resample/two_pass.h"

namespace galerie {

void HorizontalPassReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work);
void VerticalPassReference(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists);

// The same steps over part of the bitmap: source rows [first, last) of the horizontal
// pass, work columns [first, last) of the vertical pass.
void HorizontalRowsReference(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                             std::int32_t first, std::int32_t last);
void VerticalColumnsReference(TRowWalk work, TRowWalk dest, const std::vector<TTapList>& lists,
                              std::int32_t first, std::int32_t last);

// The long double passes spread over threads (TSimdLevel::Scalar): rows of the
// horizontal pass and columns of the vertical pass in parts.
void HorizontalPassScalar(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                          int threads);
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

}  // namespace galerie
