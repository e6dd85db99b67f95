// The faster form of Little CMS's matrix-shaper transform: for profiles of several kinds
// it is taken, and every one of the 2^24 colours gives the bytes of the library's own
// transform; profiles whose sums could leave 32 bits, and grey and CMYK rows, keep the
// library's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/colour_profiles.h"
#include "common/colour_space_jpeg.h"
#include "common/library_transform.h"
#include "platform/srgb_conversion.h"

namespace galerie {
namespace {

using Bytes = std::vector<std::uint8_t>;

const cmsCIExyYTRIPLE kAdobePrimaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};

// An RGB profile with its own white point and one curve per channel (taken over).
test::Profile ProfileWith(cmsCIExyY white, cmsCIExyYTRIPLE primaries, cmsToneCurve* r, cmsToneCurve* g,
                          cmsToneCurve* b) {
    cmsToneCurve* curves[3] = {r, g, b};
    test::Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    for (cmsToneCurve* curve : {r, g, b}) cmsFreeToneCurve(curve);
    return profile;
}

constexpr cmsCIExyY kD65 = {0.3127, 0.3290, 1.0};
constexpr cmsCIExyY kD50 = {0.3457, 0.3585, 1.0};

// sRGB's curve as a table of 1024 steps, as some cameras store it.
cmsToneCurve* TabulatedSrgbCurve() {
    std::vector<cmsUInt16Number> steps(1024);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double x = static_cast<double>(i) / (steps.size() - 1);
        const double y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        steps[i] = static_cast<cmsUInt16Number>(std::lround(y * 65535.0));
    }
    return cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(steps.size()), steps.data());
}

struct ProfileCase {
    const char* name;
    std::function<test::Profile()> make;
    // Whether the AVX-512 form can hold its numbers (it is made only on machines with
    // AVX-512 VBMI).
    bool wide;
};

bool MachineHasVbmi() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

// Both forms of the conversion, each over all 2^24 colours.
void ExpectBothFormsGiveTheLibrarysBytes(const TMatrixShaperRows& rows, cmsHTRANSFORM library) {
    const std::vector<int> differing =
        test::DifferingRowsOfEach({[&](std::uint8_t* row, std::int32_t width) { rows.ConvertRow(row, width); },
                                   [&](std::uint8_t* row, std::int32_t width) { rows.ConvertRowPortable(row, width); }},
                                  library);
    EXPECT_EQ(differing[0], 0) << "rows differing, as a run converts";
    EXPECT_EQ(differing[1], 0) << "rows differing, the portable form";
}

TEST(MatrixShaperRows, EveryColourGivesTheLibrarysBytes) {
    const ProfileCase cases[] = {
        {"Adobe RGB-like", [] { return test::AdobeRgbLikeProfile(); }, true},
        {"Display P3-like", [] { return test::DisplayP3LikeProfile(); }, true},
        // Far outside sRGB: sums well below 0 and above 1, the widest output tables.
        {"ProPhoto-like primaries, D50 white, gamma 1.8",
         [] {
             return ProfileWith(kD50, {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}},
                                cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 1.8));
         },
         false},
        {"a curve of its own per channel",
         [] {
             return ProfileWith(kD65, kAdobePrimaries, cmsBuildGamma(nullptr, 1.8), cmsBuildGamma(nullptr, 2.2),
                                cmsBuildGamma(nullptr, 2.6));
         },
         true},
        {"tabulated curves, P3 primaries",
         [] {
             return ProfileWith(kD65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}, TabulatedSrgbCurve(),
                                TabulatedSrgbCurve(), TabulatedSrgbCurve());
         },
         true},
        // y = (1.5 x)^2: input curves up to 2.25, beyond the AVX-512 form's 16 bits.
        {"input curves above 2",
         [] {
             const cmsFloat64Number above[] = {2.0, 1.5, 0.0};
             return ProfileWith(kD65, kAdobePrimaries, cmsBuildParametricToneCurve(nullptr, 2, above),
                                cmsBuildGamma(nullptr, 2.2), cmsBuildGamma(nullptr, 2.2));
         },
         false},
    };
    for (const ProfileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Profile built = c.make();
        const Bytes bytes = test::ProfileBytes(built.get());
        const TSrgbChoice choice = SrgbConversionFor(bytes, TDecodedColours::Rgb);
        ASSERT_NE(choice.conversion, nullptr);
        EXPECT_TRUE(choice.conversion->Tabulated());
        EXPECT_EQ(choice.conversion->Rows()->Wide(), c.wide && MachineHasVbmi());
        const test::LibraryTransform library(bytes);
        ASSERT_NE(library.transform, nullptr);
        ExpectBothFormsGiveTheLibrarysBytes(*choice.conversion->Rows(), library.transform);
    }
}

// Rows of any width convert pixel for pixel, in both forms (the AVX-512 one by 96, 64 and
// 32 pixels, the portable one four at a time, each leaving the rest to one by one), and
// nothing past a row's end is touched.
TEST(MatrixShaperRows, RowsOfEveryWidthConvertUpToTheirEnd) {
    const test::Profile built = test::DisplayP3LikeProfile();
    const Bytes bytes = test::ProfileBytes(built.get());
    const TSrgbChoice choice = SrgbConversionFor(bytes, TDecodedColours::Rgb);
    ASSERT_NE(choice.conversion, nullptr);
    ASSERT_TRUE(choice.conversion->Tabulated());
    const test::LibraryTransform library(bytes);
    ASSERT_NE(library.transform, nullptr);
    constexpr int kGuard = 16;
    const TMatrixShaperRows& rows = *choice.conversion->Rows();
    for (const int width :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 63, 64, 65, 95, 96, 97, 127, 128, 159, 160, 191, 192, 193, 1001}) {
        SCOPED_TRACE(width);
        Bytes colours(width * 3 + kGuard, 0xA5), expected(width * 3);
        for (int i = 0; i < width * 3; ++i) colours[i] = static_cast<std::uint8_t>(i * 37 + width);
        cmsDoTransform(library.transform, colours.data(), expected.data(), width);
        for (const bool portable : {false, true}) {
            SCOPED_TRACE(portable ? "portable" : "as a run converts");
            Bytes row = colours;
            portable ? rows.ConvertRowPortable(row.data(), width) : rows.ConvertRow(row.data(), width);
            EXPECT_EQ(Bytes(row.begin(), row.begin() + width * 3), expected);
            EXPECT_EQ(Bytes(row.begin() + width * 3, row.end()), Bytes(kGuard, 0xA5));
        }
    }
}

// Where the form's sums could leave 32 bits, the library's transform converts, with its bytes.
TEST(MatrixShaperRows, SumsBeyond32BitsKeepTheLibrarysTransform) {
    // y = (1000 x)^2: an input curve far above 1, whose products with the matrix leave 32 bits.
    const cmsFloat64Number steep[] = {2.0, 1000.0, 0.0};
    const test::Profile built = ProfileWith(kD65, kAdobePrimaries, cmsBuildParametricToneCurve(nullptr, 2, steep),
                                            cmsBuildGamma(nullptr, 2.2), cmsBuildGamma(nullptr, 2.2));
    const Bytes bytes = test::ProfileBytes(built.get());
    const TSrgbChoice choice = SrgbConversionFor(bytes, TDecodedColours::Rgb);
    ASSERT_NE(choice.conversion, nullptr);
    EXPECT_FALSE(choice.conversion->Tabulated());
    const test::LibraryTransform library(bytes);
    ASSERT_NE(library.transform, nullptr);
    EXPECT_EQ(test::DifferingRows(*choice.conversion, library.transform), 0);
}

// Grey rows carry two extra bytes a pixel and CMYK rows four inks: the form is for RGB only.
TEST(MatrixShaperRows, GreyAndCmykRowsKeepTheLibrarysTransform) {
    const test::Profile grey = test::Grey22Profile();
    const test::Profile inks = test::PlainInksCmykProfile();
    const TSrgbChoice greyChoice = SrgbConversionFor(test::ProfileBytes(grey.get()), TDecodedColours::Grey);
    const TSrgbChoice inkChoice = SrgbConversionFor(test::ProfileBytes(inks.get()), TDecodedColours::Cmyk);
    ASSERT_NE(greyChoice.conversion, nullptr);
    ASSERT_NE(inkChoice.conversion, nullptr);
    EXPECT_FALSE(greyChoice.conversion->Tabulated());
    EXPECT_FALSE(inkChoice.conversion->Tabulated());
}

}  // namespace
}  // namespace galerie
