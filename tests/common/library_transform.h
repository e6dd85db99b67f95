// Little CMS's own transform of a profile to sRGB, and how many of the 2^24 colours a
// conversion gives other bytes for: what the tests hold the sRGB conversion to.
#pragma once

#include <lcms2.h>

#include <cstdint>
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

// How many of the 2^24 colours the conversion gives other bytes for than the library.
inline int DifferingRows(const TSrgbConversion& conversion, cmsHTRANSFORM library) {
    constexpr int kWidth = 65536;  // one row: every blue and green of one red
    std::vector<std::uint8_t> row(kWidth * 3), expected(kWidth * 3);
    int differing = 0;
    for (int red = 0; red < 256; ++red) {
        for (int i = 0; i < kWidth; ++i) {
            row[i * 3] = static_cast<std::uint8_t>(i & 0xFF);
            row[i * 3 + 1] = static_cast<std::uint8_t>(i >> 8);
            row[i * 3 + 2] = static_cast<std::uint8_t>(red);
        }
        cmsDoTransform(library, row.data(), expected.data(), kWidth);
        conversion.ConvertRow(row.data(), kWidth);
        differing += row != expected;
    }
    return differing;
}

}  // namespace galerie::test
