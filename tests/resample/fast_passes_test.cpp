// The vector passes against the long double passes, bit for bit, at every instruction
// set level this CPU runs.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resample/fast_axis.h"
#include "resample/kernels.h"
#include "resample/reference_passes.h"
#include "resample/vector_passes.h"
#include "resample_test_support.h"

namespace galerie {
namespace {

using test::LevelsOfThisCpu;

TEST(FastPasses, MatchTheReferenceForEveryKernelOverManySizes) {
    struct Size {
        int sw, sh, dw, dh;
    };
    std::vector<Size> sizes = {
        {17, 33, 5, 9},  {33, 17, 70, 41}, {203, 37, 61, 113}, {64, 64, 16, 16}, {16, 16, 64, 64},    {101, 47, 99, 46},
        {5, 200, 31, 7}, {300, 19, 2, 3},  {2, 2, 40, 33},     {48, 32, 48, 32}, {240, 180, 120, 90},
    };
    // Further sizes from a fixed generator, so that tile tails and block ends vary.
    std::uint32_t state = 12345;
    auto next = [&state](int limit) {
        state = state * 1664525u + 1013904223u;
        return 2 + int((state >> 8) % limit);
    };
    for (int n = 0; n < 12; ++n) sizes.push_back({next(90), next(60), next(90), next(60)});

    for (const TSimdLevel level : LevelsOfThisCpu())
        for (const TNamedFilter& filter : FilterCatalogue)
            for (const Size& s : sizes) {
                SCOPED_TRACE(std::string(SimdLevelName(level)) + " " + filter.Name + " " + std::to_string(s.sw) + "x" +
                             std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" + std::to_string(s.dh));
                const TRgbBitmap source = test::NoiseBitmap(s.sw, s.sh, static_cast<std::uint32_t>(s.sw * 131 + s.dh));
                TRgbBitmap expected(s.dw, s.dh), got(s.dw, s.dh);
                ResampleBitmapReference(source, expected, filter.Kernel, filter.Support);
                ResampleBitmapAtLevel(level, 1, source, got, filter.Kernel, filter.Support);
                ASSERT_EQ(got, expected);
            }
}

TEST(FastPasses, MatchTheReferenceForSupportsOtherThanTheCatalogues) {
    const TFilterKernel kernels[] = {Lanczos3Kernel, MitchellKernel, BoxKernel};
    const float supports[] = {0.01f, 0.3f, 0.75f, 4.5f, 12.0f};
    struct Size {
        int sw, sh, dw, dh;
    };
    const Size sizes[] = {{37, 23, 11, 40}, {9, 41, 30, 6}, {64, 18, 64, 18}};
    for (const TSimdLevel level : LevelsOfThisCpu())
        for (const TFilterKernel kernel : kernels)
            for (const float support : supports)
                for (const Size& s : sizes) {
                    SCOPED_TRACE(std::string(SimdLevelName(level)) + " support " + std::to_string(support) + " " +
                                 std::to_string(s.sw) + "x" + std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" +
                                 std::to_string(s.dh));
                    const TRgbBitmap source = test::NoiseBitmap(s.sw, s.sh, 77);
                    TRgbBitmap expected(s.dw, s.dh), got(s.dw, s.dh);
                    ResampleBitmapReference(source, expected, kernel, support);
                    ResampleBitmapAtLevel(level, 1, source, got, kernel, support);
                    ASSERT_EQ(got, expected);
                }
}

TEST(FastPasses, MatchTheReferenceOnAPhotographSizedShrink) {
    const TRgbBitmap source = test::NoiseBitmap(1203, 901, 99);
    TRgbBitmap expected(800, 599);
    ResampleBitmapReference(source, expected, Lanczos3Kernel, 3.0f);
    for (const TSimdLevel level : LevelsOfThisCpu()) {
        SCOPED_TRACE(SimdLevelName(level));
        TRgbBitmap got(800, 599);
        ResampleBitmapAtLevel(level, 3, source, got, Lanczos3Kernel, 3.0f);
        EXPECT_EQ(got, expected);
    }
}

TEST(FastPasses, RowsTooWideForTheTilesMatchTheReferenceToo) {
    const TRgbBitmap source = test::NoiseBitmap(360000, 2, 5);
    TRgbBitmap expected(3, 2);
    ResampleBitmapReference(source, expected, BoxKernel, 0.5f);
    for (const TSimdLevel level : LevelsOfThisCpu()) {
        SCOPED_TRACE(SimdLevelName(level));
        TRgbBitmap got(3, 2);
        ResampleBitmapAtLevel(level, 2, source, got, BoxKernel, 0.5f);
        EXPECT_EQ(got, expected);
    }
}

// The case that makes a plain fused multiply-add wrong. 3 x w is exactly the midpoint
// 2.5 + 2^-23 between two floats; after a sum of 2^-70 the exact total lies just above
// it, so a single rounding gives 2.5 + 2^-22 (byte 3), while long double rounds the total
// onto the midpoint and the store to float goes to the even 2.5 (byte 2).
constexpr float kTinyWeight = 0x1p-70f;
constexpr float kTinierWeight = 0x1p-90f;
constexpr float kMidpointWeight = 6990507 * 0x1p-23f;  // 3 x this = 2.5 + 2^-23

// Taps of weight tiny at offset -1 and of the midpoint weight at offset 0.
template <const float& Tiny>
float MidpointKernel(float x) {
    if (x == 1.0f) return Tiny;
    if (x == 0.0f) return kMidpointWeight;
    return 0.0f;
}

TEST(FastPasses, FusedMultiplyAddAfterATinySumWouldRoundAMidpointTheWrongWay) {
    const float fused = std::fma(3.0f, kMidpointWeight, kTinyWeight);
    const float reference = AddWeighted(kTinyWeight, 3, kMidpointWeight);
    EXPECT_EQ(reference, 2.5f);
    EXPECT_EQ(fused, 2.5f + 0x1p-22f);
    EXPECT_EQ(ByteFromSum(reference), 2);
    EXPECT_EQ(ByteFromSum(fused), 3);

    TTapList list;
    list.TapCount = 2;
    list.Taps = {{0, kTinyWeight}, {1, kMidpointWeight}};
    EXPECT_FALSE(FusedSumsAreExact(list));
    list.Taps[0].Weight = 0x1p-33f;  // only 2^32 below: a fused sum is exact again
    EXPECT_TRUE(FusedSumsAreExact(list));
}

TEST(FastPasses, EachListGetsTheFormItsWeightsAllow) {
    const float nan = std::nanf("");
    const struct {
        std::vector<float> weights;
        TSumForm form;
    } cases[] = {
        {{0.5f, -0.25f, 0.125f}, TSumForm::Fused},
        {{0x1p-33f, 0.75f}, TSumForm::Fused},                 // exponents 32 apart
        {{0x1p-34f, 0.75f}, TSumForm::Checked},               // 33 apart: needs the check
        {{kTinyWeight, kMidpointWeight}, TSumForm::Checked},  // smallest weight the check takes
        {{0x1p-71f, 0.75f}, TSumForm::LongDouble},            // threshold would not be exact
        {{kTinierWeight, kMidpointWeight}, TSumForm::LongDouble},
        {{0.5f, 0x1p21f}, TSumForm::LongDouble},  // too large for a safe float sum
        {{0.5f, nan}, TSumForm::LongDouble},
        {std::vector<float>(17, 0x1p16f), TSumForm::LongDouble},  // weights add up past 2^20
    };
    for (const auto& c : cases) {
        TTapList list;
        for (const float w : c.weights) list.Taps.push_back({0, w});
        list.TapCount = static_cast<std::int32_t>(list.Taps.size());
        EXPECT_EQ(SumFormOf(list), c.form) << "first weight " << c.weights.front() << ", last " << c.weights.back();
    }
    EXPECT_EQ(CheckThreshold(-0.75f), 0.75f * 0x1p-56f);
    EXPECT_EQ(CheckThreshold(kTinyWeight), 0x1p-126f);  // still a normal float
}

// Rows of 1, 3, 1, 3 through lists whose taps 1 and 3 meet the midpoint case: the check
// (tiny weight 2^-70) and the long double code (2^-90) must both give the reference bytes.
template <const float& Tiny>
void ExpectMidpointCaseRoundedAsTheReference(TSumForm form) {
    const TRgbBitmap source = test::GreyRows({1, 3, 1, 3}, 20);
    const TAxisFilter axis = MakeAxisFilter(1.0f, 1.0f, 4);
    const std::vector<TTapList> lists = BuildTapLists(4, 4, axis, MidpointKernel<Tiny>);
    EXPECT_EQ(SumFormOf(lists[1]), form);
    for (const TSimdLevel level : LevelsOfThisCpu()) {
        SCOPED_TRACE(SimdLevelName(level));
        TRgbBitmap work(4, 20);
        PassesFor(level).Horizontal(source, lists, work, 2);
        for (int y = 0; y < 20; ++y) EXPECT_EQ(test::RowLevels(work, y, 1), (std::vector<int>{1, 2, 1, 2}));

        // The same lists down the columns of a bitmap whose rows are 1, 3, 1, 3.
        TRgbBitmap columns(37, 4), expected(37, 4), got(37, 4);
        for (int y = 0; y < 4; ++y)
            for (int b = 0; b < 37 * 3; ++b) columns.ScanLine(y)[b] = static_cast<std::uint8_t>(y % 2 ? 3 : 1);
        const TRowWalk workRows{columns.ScanLine(0), columns.Stride()};
        VerticalPassReference(workRows, {expected.ScanLine(0), expected.Stride()}, 37, lists);
        PassesFor(level).Vertical(workRows, {got.ScanLine(0), got.Stride()}, 37, lists, 2);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(test::RowLevels(got, 1, 0), std::vector<int>(37, 2));
    }
}

TEST(FastPasses, ChecksCatchTheMidpointCaseAfterATinyLeadingWeight) {
    ExpectMidpointCaseRoundedAsTheReference<kTinyWeight>(TSumForm::Checked);
}

TEST(FastPasses, ListsWithWeightsTooTinyToCheckAreLeftToLongDouble) {
    ExpectMidpointCaseRoundedAsTheReference<kTinierWeight>(TSumForm::LongDouble);
}

TEST(FastPasses, CheckedListsOfAPhotoShrinkMatchTheReferenceOnBothAxes) {
    // 4608 pixels to 800 gives lists with a weight from the very edge of the support
    // ahead of far larger ones; they run checked.
    const std::vector<TTapList> lists =
        BuildTapLists(4608, 800, MakeAxisFilter(AxisScaleFactor(4608, 800), 3.0f, 800), Lanczos3Kernel);
    int checked = 0;
    for (const TTapList& list : lists) checked += SumFormOf(list) == TSumForm::Checked;
    ASSERT_GT(checked, 0);

    const struct { int sw, sh, dw, dh; } sizes[] = {{4608, 19, 800, 17}, {21, 4608, 19, 800}};
    for (const auto& s : sizes) {
        const TRgbBitmap source = test::NoiseBitmap(s.sw, s.sh, 4608);
        TRgbBitmap expected(s.dw, s.dh);
        ResampleBitmapReference(source, expected, Lanczos3Kernel, 3.0f);
        for (const TSimdLevel level : LevelsOfThisCpu()) {
            SCOPED_TRACE(std::string(SimdLevelName(level)) + " " + std::to_string(s.sw) + "x" + std::to_string(s.sh));
            TRgbBitmap got(s.dw, s.dh);
            ResampleBitmapAtLevel(level, 2, source, got, Lanczos3Kernel, 3.0f);
            EXPECT_EQ(got, expected);
        }
    }
}

TEST(FastPasses, PaddedListsKeepTheirTapsAndMarkEveryCatalogueListOfAPhotoShrinkFused) {
    const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(4000, 800), 3.0f, 800);
    const std::vector<TTapList> lists = BuildTapLists(4000, 800, axis, Lanczos3Kernel);
    const TFastAxis fast = MakeFastAxis(lists);
    int fused = 0;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        ASSERT_GE(fast.Length, lists[i].TapCount);
        for (int k = 0; k < fast.Length; ++k) {
            const std::size_t at = i * fast.Length + k;
            if (k < lists[i].TapCount) {
                EXPECT_EQ(fast.Index[at], lists[i].Taps[k].SourceIndex);
                EXPECT_EQ(fast.Weight[at], lists[i].Taps[k].Weight);
            } else {
                EXPECT_EQ(fast.Weight[at], 0.0f);
                EXPECT_EQ(fast.Index[at], lists[i].Taps[lists[i].TapCount - 1].SourceIndex);
            }
        }
        fused += fast.Form[i] == TSumForm::Fused;
        EXPECT_NE(fast.Form[i], TSumForm::LongDouble) << "list " << i;
    }
    // Nearly every list runs on the plain vector path; a rare one with a weight from the
    // very edge of the support needs the checked one.
    EXPECT_GE(fused, 790);
}

}  // namespace
}  // namespace galerie
