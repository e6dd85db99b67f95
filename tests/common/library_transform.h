// Little CMS's own transform of a profile to sRGB, and how many of the 2^24 colours a
// conversion gives other bytes for: what the tests hold the sRGB conversion to.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "common/colour_profiles.h"
#include "platform/srgb_conversion.h"

namespace galerie::test {

// The library's own transform as it is made by default, from the profile read back from
// its bytes (as the conversion reads it: saving rounds its numbers).
struct LibraryTransform {
    explicit LibraryTransform(const std::vector<std::uint8_t>& bytes)
        : profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()))),
          srgb(test::SrgbProfile()),
          transform(cmsCreateTransform(profile.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_BLACKPOINTCOMPENSATION)) {}
    ~LibraryTransform() {
        if (transform != nullptr) cmsDeleteTransform(transform);
    }
    LibraryTransform(const LibraryTransform&) = delete;
    LibraryTransform& operator=(const LibraryTransform&) = delete;
    test::Profile profile;
    test::Profile srgb;
    cmsHTRANSFORM transform;
};

// How many of the 2^24 colours each of the conversions gives other bytes for than the
// library, counted by rows of 65536 (one pass of the library for all of them).
using RowConversion = std::function<void(std::uint8_t* row, std::int32_t width)>;
inline std::vector<int> DifferingRowsOfEach(const std::vector<RowConversion>& conversions, cmsHTRANSFORM library) {
    constexpr int kWidth = 65536;  // one row: every blue and green of one red
    std::vector<std::uint8_t> colours(kWidth * 3), expected(kWidth * 3), row;
    std::vector<int> differing(conversions.size());
    for (int red = 0; red < 256; ++red) {
        for (int i = 0; i < kWidth; ++i) {
            colours[i * 3] = static_cast<std::uint8_t>(i & 0xFF);
            colours[i * 3 + 1] = static_cast<std::uint8_t>(i >> 8);
            colours[i * 3 + 2] = static_cast<std::uint8_t>(red);
        }
        cmsDoTransform(library, colours.data(), expected.data(), kWidth);
        for (std::size_t c = 0; c < conversions.size(); ++c) {
            row = colours;
            conversions[c](row.data(), kWidth);
            differing[c] += row != expected;
        }
    }
    return differing;
}

// The same for a conversion as a run uses it.
inline int DifferingRows(const TSrgbConversion& conversion, cmsHTRANSFORM library) {
    return DifferingRowsOfEach({[&](std::uint8_t* row, std::int32_t width) { conversion.ConvertRow(row, width); }},
                               library)[0];
}

}  // namespace galerie::test
