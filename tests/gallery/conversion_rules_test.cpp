// Naming, target size and watermark weight rules of the conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "gallery/fit_size.h"
#include "gallery/gallery.h"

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
