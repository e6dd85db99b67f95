// Naming, target size and watermark weight rules of the conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"
#include "resample/tap_list.h"

namespace galerie {
namespace {

TEST(ImageStem, ZerosToThreeDigitsNeverCut) {
    const std::pair<int, const char*> cases[] = {{1, "001"},  {9, "009"},   {10, "010"},
                                                 {99, "099"}, {100, "100"}, {1000, "1000"}};
    for (auto [k, stem] : cases) EXPECT_EQ(ImageStem("", k), stem) << k;
    EXPECT_EQ(ImageStem("x", 5), "x005");
}

struct FitCase {
    int w, h;
    double heightLimit, widthLimit;
    std::int64_t tw, th;
};

TEST(FitTargetSize, LongerSideMeetsItsLimitHalvesToEven) {
    const FitCase cases[] = {
        {1600, 1200, 120, 120, 120, 90},   {1200, 1600, 120, 120, 90, 120},
        {1600, 1001, 800, 800, 800, 500},  // 500.5 goes to the even 500
        {1600, 1003, 800, 800, 800, 502},  // 501.5 goes to 502
        {100, 80, 120, 120, 120, 96},      // enlarged to the limit
        {3000, 2000, 100, 800, 800, 533},  // the height limit does not apply to a wide photograph
        {2000, 3000, 100, 800, 67, 100},   {1000, 1000, 100, 800, 800, 800},  // a square follows the width limit
        {4000, 30, 120, 120, 120, 1},      {640, 480, 0, 0, 0, 0},
        {640, 480, -120, -120, -120, -90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const TTargetSize t = FitTargetSize(c.w, c.h, c.heightLimit, c.widthLimit);
        EXPECT_EQ(t.Width, c.tw);
        EXPECT_EQ(t.Height, c.th);
    }
}

// Without enlarging, a scale above 1 keeps the photograph's size; a shrink is untouched.
TEST(FitTargetSize, WithoutEnlargingASmallPhotographKeepsItsSize) {
    const FitCase cases[] = {
        {450, 311, 800, 800, 450, 311},                                   // enlarged to 800 x 553 otherwise
        {2, 2, 800, 800, 2, 2},                                           // to 800 x 800 otherwise
        {100, 80, 120, 120, 100, 80},    {500, 700, 800, 300, 500, 700},  // the height limit alone would enlarge it
        {800, 600, 800, 800, 800, 600},                                   // exactly the limit
        {1600, 1200, 120, 120, 120, 90},                                  // shrinking goes on as before
        {2000, 3000, 100, 800, 67, 100}, {640, 480, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const TTargetSize t = FitTargetSize(c.w, c.h, c.heightLimit, c.widthLimit, false);
        EXPECT_EQ(t.Width, c.tw);
        EXPECT_EQ(t.Height, c.th);
    }
}

struct Preview2xCase {
    const char* shape;
    int w, h;
    bool enlarge;
    std::int64_t tw, th;
};

// The default preview limits doubled (240 x 240): up to 3:2 the fit rule's size; wider
// ones as tall as a 3:2 preview (160) until twelve widths (2880) bound them.
TEST(Preview2xTargetSize, AWidePhotographIsAsTallAsA3To2OneUpToTwelveWidths) {
    const Preview2xCase cases[] = {
        {"portrait 2:3", 2000, 3000, true, 160, 240},
        {"square", 1000, 1000, true, 240, 240},
        {"4:3", 1600, 1200, true, 240, 180},
        {"3:2", 3000, 2000, true, 240, 160},
        {"just wider than 3:2", 3001, 2000, true, 240, 160},  // 240.08 x 160
        {"16:9", 1920, 1080, true, 284, 160},                 // 284.4; the fit rule gives 240 x 135
        {"2:1", 4000, 2000, true, 320, 160},
        {"4:1", 8000, 2000, true, 640, 160},
        {"10:1", 10000, 1000, true, 1600, 160},
        {"18:1", 18000, 1000, true, 2880, 160},   // exactly twelve widths
        {"20:1", 20000, 1000, true, 2880, 144},   // twelve widths bound it
        {"100:1", 100000, 1000, true, 2880, 29},  // 28.8
        {"tiny 4:1 enlarged", 400, 100, true, 640, 160},
        {"tiny 4:1", 400, 100, false, 400, 100},  // kept: 160 would enlarge it
        {"tiny 4:1 smaller than the limit", 200, 50, false, 200, 50},
        {"small 5:1", 1000, 200, false, 800, 160},  // shrunk, though less than to 240
        {"small 2.5:1", 1000, 400, false, 400, 160},
        {"tiny portrait", 60, 90, false, 60, 90},
        {"3:2 not enlarged", 1800, 1200, false, 240, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const TTargetSize t = Preview2xTargetSize(c.w, c.h, 240, 240, c.enlarge);
        EXPECT_EQ(t.Width, c.tw);
        EXPECT_EQ(t.Height, c.th);
        // Never coarser than the fit rule.
        const TTargetSize fitted = FitTargetSize(c.w, c.h, 240, 240, c.enlarge);
        EXPECT_GE(t.Width, fitted.Width);
        EXPECT_GE(t.Height, fitted.Height);
    }
}

TEST(Preview2xTargetSize, FollowsTheWidthLimitAndTheResamplersLargestSide) {
    // The height limit plays no part for a landscape, as in the fit rule.
    EXPECT_EQ(Preview2xTargetSize(4000, 2000, 100, 600).Height, 400);
    EXPECT_EQ(Preview2xTargetSize(4000, 2000, 100, 600).Width, 800);
    // Twelve widths of an enormous limit are more than the resampler makes: its largest side.
    const TTargetSize huge = Preview2xTargetSize(1000, 100, 2000000, 2000000);
    EXPECT_EQ(huge.Width, kLargestMadeSide);
    EXPECT_EQ(huge.Height, kLargestMadeSide / 10);
    // Limits that make no image stay what the fit rule makes of them.
    EXPECT_EQ(Preview2xTargetSize(640, 160, 0, 0).Width, 0);
    EXPECT_EQ(Preview2xTargetSize(640, 160, -240, -240).Width, -240);
}

TEST(OutputTargetSize, OnlyTheTwiceSizedPreviewTakesTheWideRule) {
    for (const TOutputKind kind : {TOutputKind::Preview, TOutputKind::Display, TOutputKind::Display2x}) {
        const TTargetSize t = OutputTargetSize(kind, 4000, 1000, 1600, 1600, true);
        EXPECT_EQ(t.Width, 1600);
        EXPECT_EQ(t.Height, 400);
    }
    const TTargetSize t = OutputTargetSize(TOutputKind::Preview2x, 4000, 1000, 1600, 1600, true);
    EXPECT_EQ(t.Width, 4267);  // 4266.67 x 1066.67
    EXPECT_EQ(t.Height, 1067);
}

TEST(VisibilityFactor, IsTheFloatNearestToTenths) {
    const double exact[] = {0,
                            0.100000001490116119384765625,
                            0.20000000298023223876953125,
                            0.300000011920928955078125,
                            0.4000000059604644775390625,
                            0.5,
                            0.60000002384185791015625,
                            0.699999988079071044921875,
                            0.800000011920928955078125,
                            0.89999997615814208984375,
                            1};
    for (int p = 0; p <= 10; ++p) EXPECT_EQ(static_cast<double>(VisibilityFactor(p)), exact[p]) << p;
}

}  // namespace
}  // namespace galerie
