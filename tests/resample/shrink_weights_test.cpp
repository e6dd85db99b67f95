// The weights of a shrinking axis (1600 pixels to 120) worked out here, step by step in
// long double with a float store wherever the resampler stores one, and compared bit for
// bit with the tap lists the resampler builds. A last-bit change in how a centre, an
// argument or a weight is formed shows up here, at the tap, rather than as a changed
// output level somewhere in a photograph.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resample/kernels.h"
#include "resample/tap_list.h"

namespace galerie {
namespace {

// The extended-precision value nearest to pi.
constexpr long double kPi = 3.14159265358979323846264338327950288L;

float Sinc(float x) {
    if (x == 0.0f) return 1.0f;
    const float y = static_cast<float>(kPi * x);
    return static_cast<float>(std::sin(static_cast<long double>(y)) / y);
}

float Lanczos3(float x) {
    const float a = std::fabs(x);
    if (a >= 3.0f) return 0.0f;
    const float p = Sinc(a);
    const float q = Sinc(static_cast<float>(a / 3.0L));
    return static_cast<float>(static_cast<long double>(q) * p);
}

struct TTap {
    std::int32_t index;
    float weight;
};

// Mirror on the first pixel and half a pixel past the last; one reflection is enough for
// every window of this axis.
std::int32_t Reflect(std::int64_t j, std::int32_t n) {
    if (j < 0) return static_cast<std::int32_t>(-j);
    if (j >= n) return static_cast<std::int32_t>(2 * std::int64_t{n} - 1 - j);
    return static_cast<std::int32_t>(j);
}

struct TShrinkAxis {
    float s, w, t;
    std::int32_t capacity;
};

TShrinkAxis ShrinkAxis(std::int32_t n, std::int32_t d, float support) {
    TShrinkAxis axis{};
    axis.s = static_cast<float>((static_cast<long double>(d) - 1) / (static_cast<long double>(n) - 1));
    axis.w = static_cast<float>(static_cast<long double>(support) / axis.s);
    axis.t = static_cast<float>(1.0L / axis.s);
    axis.capacity = static_cast<std::int32_t>(std::trunc(static_cast<long double>(axis.w) * 2 + 1));
    return axis;
}

// The taps of destination pixel i of a shrinking axis with n source pixels.
std::vector<TTap> ExpectedTaps(const TShrinkAxis& axis, std::int32_t i, std::int32_t n) {
    const float c = static_cast<float>(static_cast<long double>(i) / axis.s);
    const auto left = static_cast<std::int64_t>(std::floor(static_cast<long double>(c) - axis.w));
    const auto right = static_cast<std::int64_t>(std::ceil(static_cast<long double>(c) + axis.w));
    std::vector<TTap> taps;
    for (std::int64_t j = left; j <= right; ++j) {
        const float x = static_cast<float>((static_cast<long double>(c) - j) / axis.t);
        const float weight = static_cast<float>(static_cast<long double>(Lanczos3(x)) / axis.t);
        if (weight != 0.0f) taps.push_back({Reflect(j, n), weight});
    }
    return taps;
}

// "" when the list holds exactly the expected taps, else where they first part.
std::string FirstDifference(const std::vector<TTap>& expected, const TTapList& list) {
    std::ostringstream why;
    why.precision(9);
    if (list.TapCount != static_cast<std::int32_t>(expected.size())) {
        why << list.TapCount << " taps, expected " << expected.size();
        return why.str();
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const TWeightTap& tap = list.Taps[k];
        if (tap.SourceIndex != expected[k].index || tap.Weight != expected[k].weight) {
            why << "tap " << k << ": pixel " << tap.SourceIndex << " weight " << tap.Weight << ", expected pixel "
                << expected[k].index << " weight " << expected[k].weight;
            return why.str();
        }
    }
    return "";
}

// Half a unit in the sixth significant digit of v.
double SixDigits(double v) { return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5); }

TEST(ShrinkWeights, ReferenceKernelOfThisTestMatchesTheTableOfValues) {
    // Six significant digits, as the values are usually quoted.
    const struct {
        float x;
        double value;
    } table[] = {{0.25f, 0.890067}, {0.5f, 0.607927},    {0.75f, 0.270190}, {1.25f, -0.132871},
                 {1.5f, -0.135095}, {1.75f, -0.0677914}, {2.5f, 0.0243171}};
    EXPECT_EQ(Lanczos3(0.0f), 1.0f);
    EXPECT_EQ(Lanczos3(3.0f), 0.0f);
    EXPECT_NEAR(Lanczos3(1.0f), -2.30132e-8, SixDigits(2.30132e-8));
    EXPECT_NEAR(Lanczos3(2.0f), 1.15066e-8, SixDigits(1.15066e-8));
    for (const auto& row : table) {
        EXPECT_NEAR(Lanczos3(row.x), row.value, SixDigits(row.value)) << row.x;
        EXPECT_EQ(Lanczos3(-row.x), Lanczos3(row.x)) << row.x;
    }
}

TEST(ShrinkWeights, SixteenHundredToOneHundredTwentyFirstPixel) {
    const TShrinkAxis axis = ShrinkAxis(1600, 120, 3.0f);
    EXPECT_EQ(axis.capacity, 81);
    const std::vector<TTap> expected = ExpectedTaps(axis, 0, 1600);
    // Centre 0: positions -40..40, the middle one weighing 1/t, the whole about 0.99705.
    ASSERT_EQ(expected.size(), 81u);
    EXPECT_EQ(expected[40].weight, static_cast<float>(1.0L / axis.t));
    long double sum = 0;
    for (const TTap& tap : expected) sum += tap.weight;
    EXPECT_NEAR(sum, 0.99705, 0.00001);

    const std::vector<TTapList> lists =
        BuildTapLists(1600, 120, MakeAxisFilter(AxisScaleFactor(1600, 120), 3.0f, 120), Lanczos3Kernel);
    ASSERT_EQ(lists.size(), 120u);
    EXPECT_EQ(FirstDifference(expected, lists[0]), "");
}

TEST(ShrinkWeights, SixteenHundredToOneHundredTwentyEveryPixel) {
    // From pixel 1 on the centres i / s are no whole numbers: their float store decides
    // the window and every argument.
    const TShrinkAxis axis = ShrinkAxis(1600, 120, 3.0f);
    const std::vector<TTapList> lists =
        BuildTapLists(1600, 120, MakeAxisFilter(AxisScaleFactor(1600, 120), 3.0f, 120), Lanczos3Kernel);
    ASSERT_EQ(lists.size(), 120u);
    for (std::int32_t i = 0; i < 120; ++i)
        EXPECT_EQ(FirstDifference(ExpectedTaps(axis, i, 1600), lists[static_cast<std::size_t>(i)]), "")
            << "destination pixel " << i;
}

}  // namespace
}  // namespace galerie
