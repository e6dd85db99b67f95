// Which profiles convert to sRGB and how: sRGB's own colourants and curves need no
// conversion whatever the profile is called, the rows convert in the decoder's byte order
// and in place, grey photographs through a grey profile, and unusable profiles say why.
#include "platform/srgb_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/colour_profiles.h"
#include "common/colour_space_jpeg.h"
#include "common/library_transform.h"

namespace galerie {
namespace {

using Bytes = std::vector<std::uint8_t>;

// sRGB's primaries and its parametric curve, under another name than lcms gives its own.
test::Profile SrgbRebuilt() {
    const cmsFloat64Number params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsCIExyY white = {0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    test::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", "Camera colours");
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, name);
    cmsMLUfree(name);
    return profile;
}

TEST(SrgbConversionFor, SrgbColourantsAndCurvesNeedNoConversion) {
    const test::Profile builtIn = test::SrgbProfile();
    const test::Profile rebuilt = SrgbRebuilt();
    for (const Bytes& profile : {test::ProfileBytes(builtIn.get()), test::ProfileBytes(rebuilt.get())}) {
        const TSrgbChoice choice = SrgbConversionFor(profile, TDecodedColours::Rgb);
        EXPECT_EQ(choice.conversion, nullptr);
        EXPECT_EQ(choice.problem, "");
    }
}

TEST(SrgbConversionFor, OtherPrimariesOrCurvesConvert) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    const test::Profile p3 = test::DisplayP3LikeProfile();
    const test::Profile srgbPrimariesGamma22 =
        test::RgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}, 2.2);
    for (const cmsHPROFILE profile : {adobe.get(), p3.get(), srgbPrimariesGamma22.get()}) {
        const TSrgbChoice choice = SrgbConversionFor(test::ProfileBytes(profile), TDecodedColours::Rgb);
        EXPECT_NE(choice.conversion, nullptr);
        EXPECT_EQ(choice.problem, "");
    }
}

// Rows are blue, green, red as decoded, converted in place: the same numbers as lcms gives
// for red, green, blue converted into a buffer of their own.
TEST(SrgbConversionFor, RowsConvertInTheDecodersOrderInPlace) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    const test::Profile srgb = test::SrgbProfile();
    const TSrgbChoice choice = SrgbConversionFor(test::ProfileBytes(adobe.get()), TDecodedColours::Rgb);
    ASSERT_NE(choice.conversion, nullptr);
    constexpr int kWidth = 300;
    Bytes rgb(kWidth * 3), bgr(kWidth * 3);
    for (int x = 0; x < kWidth; ++x) {
        rgb[x * 3] = static_cast<std::uint8_t>(x * 3 + 20);
        rgb[x * 3 + 1] = static_cast<std::uint8_t>(x * 5);
        rgb[x * 3 + 2] = static_cast<std::uint8_t>(255 - x);
        for (int c = 0; c < 3; ++c) bgr[x * 3 + c] = rgb[x * 3 + 2 - c];
    }
    cmsHTRANSFORM t = cmsCreateTransform(adobe.get(), TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION);
    Bytes expected(kWidth * 3);
    cmsDoTransform(t, rgb.data(), expected.data(), kWidth);
    cmsDeleteTransform(t);
    choice.conversion->ConvertRow(bgr.data(), kWidth);
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(bgr[x * 3 + c], expected[x * 3 + 2 - c]) << x << " " << c;
}

// Every one of the 2^24 colours converts to the bytes of Little CMS's transform as it is
// made by default (with its cache of the last pixel): what the conversion does to be fast
// changes no byte.
TEST(SrgbConversionFor, EveryColourGivesTheBytesOfLittleCmssDefaultTransform) {
    const test::Profile built = test::AdobeRgbLikeProfile();
    const Bytes bytes = test::ProfileBytes(built.get());
    const TSrgbChoice choice = SrgbConversionFor(bytes, TDecodedColours::Rgb);
    ASSERT_NE(choice.conversion, nullptr);
    const test::LibraryTransform library(bytes);
    ASSERT_NE(library.transform, nullptr);
    EXPECT_EQ(test::DifferingRows(*choice.conversion, library.transform), 0);
}

// A greyscale photograph's equal channels convert through a grey profile to equal channels.
TEST(SrgbConversionFor, GreyPhotographsConvertThroughAGreyProfile) {
    const test::Profile grey = test::Grey22Profile();
    const TSrgbChoice choice = SrgbConversionFor(test::ProfileBytes(grey.get()), TDecodedColours::Grey);
    ASSERT_NE(choice.conversion, nullptr);
    Bytes row(256 * 3);
    for (int v = 0; v < 256; ++v) row[v * 3] = row[v * 3 + 1] = row[v * 3 + 2] = static_cast<std::uint8_t>(v);
    choice.conversion->ConvertRow(row.data(), 256);
    int changed = 0;
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(row[v * 3], row[v * 3 + 1]);
        EXPECT_EQ(row[v * 3], row[v * 3 + 2]);
        if (v > 0) {
            EXPECT_GE(row[v * 3], row[v * 3 - 3]);  // still in order
        }
        changed += row[v * 3] != v;
    }
    EXPECT_GT(changed, 100);  // gamma 2.2 against sRGB's curve: the mid-tones move
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[255 * 3], 255);
}

// Four inks a pixel go in, three bytes in the decoder's order come out: the numbers lcms
// gives for the same inks converted to red, green, blue.
TEST(SrgbConversionFor, CmykRowsConvertIntoTheDecodersOrder) {
    const test::Profile inks = test::PlainInksCmykProfile();
    const test::Profile srgb = test::SrgbProfile();
    const TSrgbChoice choice = SrgbConversionFor(test::ProfileBytes(inks.get()), TDecodedColours::Cmyk);
    ASSERT_NE(choice.conversion, nullptr);
    EXPECT_EQ(choice.conversion->Input(), TDecodedColours::Cmyk);
    constexpr int kWidth = 300;
    Bytes cmyk(kWidth * 4), bgr(kWidth * 3, 0xEE);
    for (int x = 0; x < kWidth; ++x) {
        cmyk[x * 4] = static_cast<std::uint8_t>(x * 3);
        cmyk[x * 4 + 1] = static_cast<std::uint8_t>(x * 7);
        cmyk[x * 4 + 2] = static_cast<std::uint8_t>(255 - x);
        cmyk[x * 4 + 3] = static_cast<std::uint8_t>(x / 3);
    }
    cmsHTRANSFORM t = cmsCreateTransform(inks.get(), TYPE_CMYK_8, srgb.get(), TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_BLACKPOINTCOMPENSATION);
    ASSERT_NE(t, nullptr);
    Bytes expected(kWidth * 3);
    cmsDoTransform(t, cmyk.data(), expected.data(), kWidth);
    cmsDeleteTransform(t);
    choice.conversion->ConvertCmykRow(cmyk.data(), bgr.data(), kWidth);
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(bgr[x * 3 + c], expected[x * 3 + 2 - c]) << x << " " << c;
}

TEST(SrgbConversionFor, UnusableProfilesSayWhy) {
    const test::Profile grey = test::Grey22Profile();
    const test::Profile lab(cmsCreateLab4Profile(nullptr));
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    const test::Profile plainInks = test::PlainInksCmykProfile();
    Bytes cut = test::ProfileBytes(adobe.get());
    cut.resize(cut.size() / 2);
    const struct {
        const char* name;
        Bytes profile;
        TDecodedColours colours;
    } cases[] = {
        {"no profile at all", Bytes(500, 0x41), TDecodedColours::Rgb},
        {"cut in half", cut, TDecodedColours::Rgb},
        {"grey profile on RGB rows", test::ProfileBytes(grey.get()), TDecodedColours::Rgb},
        {"Lab profile", test::ProfileBytes(lab.get()), TDecodedColours::Rgb},
        {"Lab profile on grey rows", test::ProfileBytes(lab.get()), TDecodedColours::Grey},
        {"RGB profile on CMYK rows", test::ProfileBytes(adobe.get()), TDecodedColours::Cmyk},
        {"grey profile on CMYK rows", test::ProfileBytes(grey.get()), TDecodedColours::Cmyk},
        {"CMYK profile on RGB rows", test::ProfileBytes(plainInks.get()), TDecodedColours::Rgb},
        {"CMYK profile on grey rows", test::ProfileBytes(plainInks.get()), TDecodedColours::Grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSrgbChoice choice = SrgbConversionFor(c.profile, c.colours);
        EXPECT_EQ(choice.conversion, nullptr);
        EXPECT_NE(choice.problem, "");
    }
}

// The photographs of one camera share one conversion.
TEST(SrgbConversionFor, OneConversionPerProfile) {
    const test::Profile adobe = test::AdobeRgbLikeProfile();
    const test::Profile p3 = test::DisplayP3LikeProfile();
    const Bytes a = test::ProfileBytes(adobe.get());
    const auto first = SrgbConversionFor(a, TDecodedColours::Rgb).conversion;
    EXPECT_EQ(SrgbConversionFor(a, TDecodedColours::Rgb).conversion, first);
    EXPECT_NE(SrgbConversionFor(test::ProfileBytes(p3.get()), TDecodedColours::Rgb).conversion, first);
}

}  // namespace
}  // namespace galerie
