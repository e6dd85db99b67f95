// The numeric edge cases of the resampler, for the reference form and the fast form alike.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/jpeg_fixtures.h"
#include "platform/errors.h"
#include "resample/kernels.h"
#include "resample_test_support.h"

namespace galerie {
namespace {

using test::GreyRows;
using test::ResampleForm;
using test::RowLevels;

class ResampleEdgeCases : public ::testing::TestWithParam<ResampleForm> {
protected:
    void Resample(const TRgbBitmap& source, TRgbBitmap& dest, TFilterKernel kernel = Lanczos3Kernel,
                  float support = 3.0f) {
        GetParam().resample(source, dest, kernel, support);
    }

    // A row resampled to width pixels, every row of a 3-row image checked.
    std::vector<int> ResampleRow(const std::vector<int>& row, int width, TFilterKernel kernel = Lanczos3Kernel,
                                 float support = 3.0f) {
        const TRgbBitmap source = GreyRows(row, 3);
        TRgbBitmap dest(width, 3);
        Resample(source, dest, kernel, support);
        const std::vector<int> first = RowLevels(dest, 0, 0);
        for (int y = 0; y < 3; ++y)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(RowLevels(dest, y, c), first) << "row " << y << " channel " << c;
        return first;
    }
};

TEST_P(ResampleEdgeCases, SameSizeIsTheIdentity) {
    for (const auto& [w, h] : {std::pair{3, 3}, {7, 5}, {35, 39}}) {
        const TRgbBitmap source = test::PatternBitmap(w, h);
        TRgbBitmap dest(w, h);
        Resample(source, dest);
        EXPECT_EQ(dest, source) << w << "x" << h;
    }
}

TEST_P(ResampleEdgeCases, DoublingFiveByFiveKeepsEveryPixelAtEvenPositions) {
    const TRgbBitmap source = test::PatternBitmap(5, 5);
    TRgbBitmap dest(9, 9);
    Resample(source, dest);
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dest.ScanLine(2 * a)[2 * b * 3 + c], source.ScanLine(a)[b * 3 + c]) << a << "," << b;
}

TEST_P(ResampleEdgeCases, FlatAreaShrunkLosesTheWeightSumOfEachPass) {
    // Each pass multiplies a flat area by about 0.99705.
    const struct { int level, afterBoth; } cases[] = {{255, 253}, {200, 198}, {128, 128}};
    TRgbBitmap source(1600, 1200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        std::fill(source.Data(), source.Data() + 1600 * 1200 * 3, static_cast<std::uint8_t>(c.level));
        TRgbBitmap dest(120, 90);
        Resample(source, dest);
        EXPECT_EQ(dest, test::FlatBitmap(120, 90, c.afterBoth, c.afterBoth, c.afterBoth));
    }
    // The horizontal pass alone (same height, whose lists keep a flat column) gives 254.
    const TRgbBitmap rows = GreyRows(std::vector<int>(1600, 255), 3);
    TRgbBitmap dest(120, 3);
    Resample(rows, dest);
    EXPECT_EQ(dest, test::FlatBitmap(120, 3, 254, 254, 254));
}

TEST_P(ResampleEdgeCases, FlatRowEnlargedComesOutAs254Or255) {
    const std::vector<int> out = ResampleRow(std::vector<int>(100, 255), 120);
    EXPECT_EQ(std::set<int>(out.begin(), out.end()), (std::set<int>{254, 255}));
}

TEST_P(ResampleEdgeCases, HardEdgeRingsAndIsClamped) {
    EXPECT_EQ(ResampleRow({0, 0, 0, 255, 255, 255}, 11),
              (std::vector<int>{0, 6, 0, 0, 0, 127, 255, 255, 255, 247, 255}));
}

TEST_P(ResampleEdgeCases, CatalogueRowCases) {
    const struct {
        const char* what;
        TFilterKernel kernel;
        float support;
        std::vector<int> row;
        int width;
        std::vector<int> expected;
    } cases[] = {
        // A centre half-way between two pixels takes the lower one.
        {"Box enlarges by nearest pixel", BoxKernel, 0.5f, {10, 20, 30}, 5, {10, 10, 20, 20, 30}},
        // Weights of 0.4 that are not normalised: three taps outside, two in the middle.
        {"Box shrink keeps no flat area", BoxKernel, 0.5f, {100, 100, 100, 100, 100, 100}, 3, {120, 80, 120}},
        {"Triangle halves", TriangleKernel, 1.0f, {0, 255, 0}, 5, {0, 128, 255, 128, 0}},
        {"Hermite halves", HermiteKernel, 1.0f, {0, 255, 0}, 5, {0, 128, 255, 128, 0}},
        // 255 x the float 1/6 is 42.500001, stored as the float 42.5, which goes to 42.
        {"B-Spline blurs", BSplineKernel, 2.0f, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 42, 170, 42, 0, 0}},
        {"Mitchell blurs", MitchellKernel, 2.0f, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 14, 227, 14, 0, 0}},
        {"Bell blurs", BellKernel, 1.5f, {0, 0, 0, 255, 0, 0, 0}, 7, {0, 0, 32, 191, 32, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ResampleRow(c.row, c.width, c.kernel, c.support), c.expected);
    }
}

TEST_P(ResampleEdgeCases, ReflectionReadsMirroredPixelsAtBothEnds) {
    // B-Spline at the same size weighs positions -1, 0, 1 by 1/6, 2/3, 1/6. Position -1
    // reads pixel 1 (mirror on the first pixel): 60/6 + 0 + 60/6 = 20, where holding to
    // the edge would give 10. Position 10 reads pixel 9 (mirror half a pixel past the
    // last): 0/6 + 2/3 * 60 + 60/6 = 50, where a mirror on the last pixel would give 40.
    const std::vector<int> out = ResampleRow({0, 60, 120, 120, 120, 120, 120, 120, 0, 60}, 10, BSplineKernel, 2.0f);
    EXPECT_EQ(out.front(), 20);
    EXPECT_EQ(out.back(), 50);
}

TEST_P(ResampleEdgeCases, EveryKernelAndSmallSizeRunsCleanAndMatchesTheReference) {
    for (const TNamedFilter& filter : FilterCatalogue)
        for (int sw = 1; sw <= 8; ++sw)
            for (int sh = 1; sh <= 8; ++sh) {
                const TRgbBitmap source = test::NoiseBitmap(sw, sh, static_cast<std::uint32_t>(sw * 8 + sh));
                for (int dw = 1; dw <= 8; ++dw)
                    for (int dh = 1; dh <= 8; ++dh) {
                        SCOPED_TRACE(std::string(filter.Name) + " " + std::to_string(sw) + "x" + std::to_string(sh) +
                                     "->" + std::to_string(dw) + "x" + std::to_string(dh));
                        const bool fails = (dw == 1 && sw > 1) || (dh == 1 && sh > 1) || sh == 1 || dh == 1;
                        TRgbBitmap dest(dw, dh), expected(dw, dh);
                        try {
                            Resample(source, dest, filter.Kernel, filter.Support);
                            EXPECT_FALSE(fails);
                        } catch (const Exception&) {
                            EXPECT_TRUE(fails);
                            continue;
                        }
                        ResampleBitmapReference(source, expected, filter.Kernel, filter.Support);
                        ASSERT_EQ(dest, expected);
                    }
            }
}

INSTANTIATE_TEST_SUITE_P(Forms, ResampleEdgeCases, ::testing::ValuesIn(test::kResampleForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie
