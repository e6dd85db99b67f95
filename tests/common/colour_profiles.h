// Colour profiles made in code with Little CMS for tests, the band picture that shows what
// a profile does to typical colours, and colour differences (CIEDE2000).
#pragma once

#include <lcms2.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie::test {

struct ProfileCloser {
    void operator()(void* p) const noexcept { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

inline std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size)) throw std::runtime_error("cannot size the profile");
    std::vector<std::uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) throw std::runtime_error("cannot save the profile");
    return bytes;
}

// An RGB profile with the given primaries (xy), D65 white and one gamma for the three curves.
inline Profile RgbProfile(cmsCIExyYTRIPLE primaries, double gamma) {
    cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
}

// Adobe RGB (1998)'s primaries and its gamma of 563/256.
inline Profile AdobeRgbLikeProfile() {
    return RgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, 563.0 / 256.0);
}

// Display P3: DCI-P3's primaries with D65 white; its curve is sRGB's, near enough a gamma of 2.2 here.
inline Profile DisplayP3LikeProfile() {
    return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, 2.2);
}

// Display P3 itself: DCI-P3's primaries, D65 white and sRGB's curve (Little CMS's own
// formula of it, parametric type 4).
inline Profile DisplayP3Profile() {
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE primaries = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const double srgbCurve[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgbCurve);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return profile;
}

inline Profile SrgbProfile() { return Profile(cmsCreate_sRGBProfile()); }

inline Profile Grey22Profile() {
    cmsCIExyY white = {0.3127, 0.3290, 1.0};  // D65
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    Profile profile(cmsCreateGrayProfile(&white, curve));
    cmsFreeToneCurve(curve);
    return profile;
}

// The band picture's six colours as numbers in the photograph's own space (R, G, B).
struct Band {
    const char* name;
    std::uint8_t r, g, b;
    bool inSrgbGamut;  // under a wide-gamut profile: whether sRGB can show it
};
inline const Band kBands[] = {
    {"sky", 110, 150, 200, true},  {"skin", 200, 155, 130, true},
    {"grey", 128, 128, 128, true}, {"saturated green", 20, 220, 40, false},
    {"red", 230, 20, 25, false},   {"foliage", 70, 120, 50, true},
};
inline constexpr int kBandWidth = 40;
inline constexpr int kBandHeight = 60;

// The six bands side by side, each kBandWidth wide, in the decoder's order (B, G, R).
inline TRgbBitmap BandBitmap() {
    const int count = static_cast<int>(std::size(kBands));
    TRgbBitmap bitmap(kBandWidth * count, kBandHeight);
    for (int y = 0; y < kBandHeight; ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Band& band = kBands[x / kBandWidth];
            std::uint8_t* pixel = bitmap.ScanLine(y) + x * 3;
            pixel[0] = band.b;
            pixel[1] = band.g;
            pixel[2] = band.r;
        }
    return bitmap;
}

// A JPEG of the bitmap carrying the profile's bytes (none when empty).
inline std::vector<std::uint8_t> TaggedJpeg(const TRgbBitmap& bitmap, const std::vector<std::uint8_t>& profile) {
    TJPEGImage jpeg;
    jpeg.Assign(bitmap);
    jpeg.SetEmbeddedProfile(profile);
    return jpeg.Encode();
}

// The Lab colour (D50) of 8-bit numbers (R, G, B) in the profile's space, relative colorimetric.
inline cmsCIELab LabOf(cmsHPROFILE profile, const std::uint8_t rgb[3]) {
    Profile lab(cmsCreateLab4Profile(nullptr));
    cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_8, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (t == nullptr) throw std::runtime_error("no transform to Lab");
    cmsCIELab result;
    cmsDoTransform(t, rgb, &result, 1);
    cmsDeleteTransform(t);
    return result;
}

// What Little CMS itself makes of the numbers (R, G, B): the profile's colours to sRGB,
// relative colorimetric with black-point compensation.
inline std::array<std::uint8_t, 3> LcmsSrgb(cmsHPROFILE profile, const std::array<std::uint8_t, 3>& rgb) {
    const Profile srgb(cmsCreate_sRGBProfile());
    cmsHTRANSFORM t = cmsCreateTransform(profile, TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (t == nullptr) throw std::runtime_error("no transform to sRGB");
    std::array<std::uint8_t, 3> out{};
    cmsDoTransform(t, rgb.data(), out.data(), 1);
    cmsDeleteTransform(t);
    return out;
}

}  // namespace galerie::test
