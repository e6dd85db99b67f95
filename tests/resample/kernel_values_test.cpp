// Every kernel against its table of reference values, to six significant digits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resample/kernels.h"

namespace galerie {
namespace {

// True when got agrees with want to six significant digits (0 must be exactly 0).
::testing::AssertionResult SixDigits(float got, double want) {
    if (want == 0.0) {
        if (got == 0.0f) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " is not 0";
    }
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(want))) - 5);
    if (std::fabs(got - want) <= 0.5 * unit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " differs from " << want << " in six digits";
}

struct KernelColumn {
    const char* name;
    TFilterKernel kernel;
    std::vector<double> values;  // at 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2
    bool even;
};

TEST(KernelValues, CatalogueKernelsMatchTheirTables) {
    const float xs[] = {0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2};
    const std::vector<KernelColumn> columns = {
        {"Box", BoxKernel, {1, 1, 1, 0, 0, 0, 0, 0, 0}, false},
        {"Triangle", TriangleKernel, {1, 0.75, 0.5, 0.25, 0, 0, 0, 0, 0}, true},
        {"Hermite", HermiteKernel, {1, 0.84375, 0.5, 0.15625, 0, 0, 0, 0, 0}, true},
        {"Bell", BellKernel, {0.75, 0.6875, 0.5, 0.28125, 0.125, 0.03125, 0, 0, 0}, true},
        {"B-Spline",
         BSplineKernel,
         {0.666667, 0.611979, 0.479167, 0.315104, 0.166667, 0.0703125, 0.0208333, 0.00260417, 0},
         true},
        {"Mitchell",
         MitchellKernel,
         {0.888889, 0.782118, 0.534722, 0.256076, 0.0555556, -0.0234375, -0.0347222, -0.0147569, 0},
         true},
    };
    for (const KernelColumn& column : columns) {
        for (std::size_t i = 0; i < std::size(xs); ++i) {
            SCOPED_TRACE(std::string(column.name) + " at " + std::to_string(xs[i]));
            EXPECT_TRUE(SixDigits(column.kernel(xs[i]), column.values[i]));
            if (column.even) {
                EXPECT_EQ(column.kernel(-xs[i]), column.kernel(xs[i]));
            }
        }
    }
}

TEST(KernelValues, Lanczos3MatchesItsTable) {
    const struct {
        float x;
        double want;
    } rows[] = {
        {0, 1},
        {0.25f, 0.890067},
        {0.5f, 0.607927},
        {0.75f, 0.270190},
        {1, -2.30132e-8},
        {1.25f, -0.132871},
        {1.5f, -0.135095},
        {1.75f, -0.0677914},
        {2, 1.15066e-8},
        {2.5f, 0.0243171},
        {3, 0},
        {3.5f, 0},
        {100, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_TRUE(SixDigits(Lanczos3Kernel(row.x), row.want));
        EXPECT_EQ(Lanczos3Kernel(-row.x), Lanczos3Kernel(row.x));
    }
}

TEST(KernelValues, NormalisedSincIsTinyButNotZeroAtWholeArguments) {
    EXPECT_EQ(NormalisedSinc(0), 1.0f);
    EXPECT_TRUE(SixDigits(NormalisedSinc(1), -2.78275e-8));
    EXPECT_TRUE(SixDigits(NormalisedSinc(2), 2.78275e-8));
    EXPECT_TRUE(SixDigits(NormalisedSinc(0.5f), 0.636620));
}

// The float of the long double sine of y = pi * x divided by y, bit for bit, as
// NormalisedSinc must give it whichever road it takes.
float SincAsWritten(float x) { return SincOfStoredProduct(static_cast<float>(std::numbers::pi_v<long double> * x)); }

TEST(KernelValues, NormalisedSincEqualsTheLongDoubleFormEverywhere) {
    // Densely over the arguments Lanczos3Kernel uses (every 1021st float below 3.2), then
    // sparsely over every binade from 2^-149 to 2^17, both signs.
    int checked = 0;
    const auto sweep = [&checked](float top, std::uint32_t stride) {
        const auto end = std::bit_cast<std::uint32_t>(top);
        for (std::uint32_t bits = 1; bits < end; bits += stride) {
            const float x = std::bit_cast<float>(bits);
            ASSERT_EQ(NormalisedSinc(x), SincAsWritten(x)) << x;
            ASSERT_EQ(NormalisedSinc(-x), SincAsWritten(-x)) << -x;
            checked += 2;
        }
    };
    sweep(3.2f, 1021);
    sweep(131072.0f, 65537);
    EXPECT_GT(checked, 2000000);
}

TEST(KernelValues, NormalisedSincNextToWholeArguments) {
    // Beside each multiple of pi the sine nearly cancels; the 2000 floats around each
    // whole x from 1 to 3 are where a careless reduction would lose precision.
    for (const float whole : {1.0f, 2.0f, 3.0f}) {
        float below = whole, above = whole;
        for (int step = 0; step < 1000; ++step) {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 4.0f);
            ASSERT_EQ(NormalisedSinc(below), SincAsWritten(below)) << below;
            ASSERT_EQ(NormalisedSinc(above), SincAsWritten(above)) << above;
        }
        EXPECT_EQ(NormalisedSinc(whole), SincAsWritten(whole));
    }
}

TEST(KernelValues, BoxIsOpenBelowAndClosedAbove) {
    EXPECT_EQ(BoxKernel(0.5f), 1.0f);
    EXPECT_EQ(BoxKernel(-0.5f), 0.0f);
    EXPECT_EQ(BoxKernel(std::nextafter(-0.5f, 0.0f)), 1.0f);
    EXPECT_EQ(BoxKernel(std::nextafter(0.5f, 1.0f)), 0.0f);
}

TEST(KernelValues, PiecesMeetAtTheirSeamsAndVanishAtTheSupport) {
    EXPECT_EQ(BellKernel(0.5f), 0.5f);
    EXPECT_TRUE(SixDigits(BellKernel(std::nextafter(0.5f, 0.0f)), 0.5));
    EXPECT_TRUE(SixDigits(BellKernel(std::nextafter(0.5f, 1.0f)), 0.5));
    EXPECT_TRUE(SixDigits(BSplineKernel(1), 1.0 / 6));
    EXPECT_TRUE(SixDigits(BSplineKernel(std::nextafter(1.0f, 0.0f)), 1.0 / 6));
    EXPECT_TRUE(SixDigits(MitchellKernel(1), 1.0 / 18));
    EXPECT_TRUE(SixDigits(MitchellKernel(std::nextafter(1.0f, 0.0f)), 1.0 / 18));
    EXPECT_EQ(TriangleKernel(1), 0.0f);
    EXPECT_EQ(HermiteKernel(1), 0.0f);
    EXPECT_EQ(BellKernel(1.5f), 0.0f);
    EXPECT_EQ(BSplineKernel(2), 0.0f);
    EXPECT_EQ(MitchellKernel(2), 0.0f);
    EXPECT_EQ(Lanczos3Kernel(3), 0.0f);
}

}  // namespace
}  // namespace galerie
