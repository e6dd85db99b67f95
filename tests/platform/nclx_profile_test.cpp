// Profiles made of nclx code points: sRGB's code points (or unspecified ones) make none,
// Display P3's convert as Display P3 does, each transfer's curve is the inverse of its
// H.273 formula, and code points without a curve or chromaticities are refused with a reason.
#include "platform/nclx_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/colour_profiles.h"

namespace galerie {
namespace {

TNclxColours Bt709(int primaries, int transfer) {
    return {primaries, transfer, {0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};
}

TNclxColours DisplayP3(int transfer = 13) {
    return {12, transfer, {0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};
}

test::Profile Opened(const std::vector<std::uint8_t>& bytes) {
    return test::Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

TEST(NclxIccProfile, SrgbCodePointsMakeNoProfile) {
    for (const auto& [primaries, transfer] : {std::pair{1, 13}, {2, 2}, {1, 2}, {2, 13}}) {
        SCOPED_TRACE(std::to_string(primaries) + "/" + std::to_string(transfer));
        const TNclxProfile made = NclxIccProfile(Bt709(primaries, transfer));
        EXPECT_TRUE(made.bytes.empty());
        EXPECT_EQ(made.problem, "");
    }
}

// Every band colour converts to sRGB as through a Display P3 profile built from the
// published numbers, to the level; the same colours give the same bytes each time.
TEST(NclxIccProfile, DisplayP3ConvertsAsDisplayP3) {
    const TNclxProfile made = NclxIccProfile(DisplayP3());
    ASSERT_EQ(made.problem, "");
    ASSERT_FALSE(made.bytes.empty());
    EXPECT_EQ(NclxIccProfile(DisplayP3()).bytes, made.bytes);
    const test::Profile profile = Opened(made.bytes);
    ASSERT_NE(profile, nullptr);
    const test::Profile reference = test::DisplayP3Profile();
    for (const test::Band& band : test::kBands) {
        SCOPED_TRACE(band.name);
        const auto got = test::LcmsSrgb(profile.get(), {band.r, band.g, band.b});
        const auto want = test::LcmsSrgb(reference.get(), {band.r, band.g, band.b});
        for (int c = 0; c < 3; ++c) EXPECT_LE(std::abs(int{got[c]} - int{want[c]}), 1) << c;
    }
}

// The linear light of a coded value by the inverse of H.273's transfer from light to value:
// a power law above a toe, a straight line below it.
double Inverse(double value, double alpha, double power, double slope, double toe) {
    return value >= toe ? std::pow((value + alpha - 1) / alpha, 1 / power) : value / slope;
}

TEST(NclxIccProfile, TransferCurvesInvertTheirFormulas) {
    struct TCase {
        int transfer;
        double (*light)(double);
    };
    const TCase cases[] = {
        {13, [](double v) { return Inverse(v, 1.055, 1 / 2.4, 12.92, 0.04045); }},
        {1, [](double v) { return Inverse(v, 1.099, 0.45, 4.5, 0.081); }},
        {6, [](double v) { return Inverse(v, 1.099, 0.45, 4.5, 0.081); }},
        {14, [](double v) { return Inverse(v, 1.099, 0.45, 4.5, 0.081); }},
        {15, [](double v) { return Inverse(v, 1.099, 0.45, 4.5, 0.081); }},
        {7, [](double v) { return Inverse(v, 1.1115, 0.45, 4.0, 0.0912); }},
        {4, [](double v) { return std::pow(v, 2.2); }},
        {5, [](double v) { return std::pow(v, 2.8); }},
        {8, [](double v) { return v; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.transfer);
        const TNclxProfile made = NclxIccProfile(DisplayP3(c.transfer));
        ASSERT_EQ(made.problem, "");
        const test::Profile profile = Opened(made.bytes);
        ASSERT_NE(profile, nullptr);
        for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
            const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile.get(), tag));
            ASSERT_NE(curve, nullptr);
            for (const double value : {0.02, 0.05, 0.2, 0.5, 0.9, 1.0})
                EXPECT_NEAR(cmsEvalToneCurveFloat(curve, static_cast<float>(value)), c.light(value), 2e-4) << value;
        }
    }
}

TEST(NclxIccProfile, UnusableCodePointsSayWhy) {
    struct TCase {
        const char* what;
        TNclxColours colours;
        const char* problem;
    };
    TNclxColours xyz = {10, 13, {1, 0}, {0, 1}, {0, 0}, {1 / 3.0, 1 / 3.0}};
    TNclxColours unknown = DisplayP3();
    unknown.red = unknown.green = unknown.blue = unknown.white = {};
    const TCase cases[] = {
        {"PQ", DisplayP3(16), "transfer characteristics 16 are not supported"},
        {"HLG", DisplayP3(18), "transfer characteristics 18 are not supported"},
        {"logarithmic", Bt709(1, 9), "transfer characteristics 9 are not supported"},
        {"reserved transfer", Bt709(1, 3), "transfer characteristics 3 are not supported"},
        {"CIE XYZ", xyz, "colour primaries 10 are not supported"},
        {"no chromaticities", unknown, "colour primaries 12 are not supported"},
        {"primaries reserved", {-1, 13, {}, {}, {}, {}}, "reserved colour primaries are not supported"},
        {"transfer reserved", DisplayP3(-1), "reserved transfer characteristics are not supported"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TNclxProfile made = NclxIccProfile(c.colours);
        EXPECT_TRUE(made.bytes.empty());
        EXPECT_EQ(made.problem, c.problem);
    }
}

}  // namespace
}  // namespace galerie
