// Every failure of the resampler: its message, and Dest left as it was.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/jpeg_fixtures.h"
#include "platform/errors.h"
#include "resample_test_support.h"

namespace galerie {
namespace {

struct FailureCase {
    const char* what;
    int srcW, srcH, dstW, dstH;
    float support;
    const char* message;
};

const FailureCase kFailures[] = {
    {"source of width 0", 0, 10, 20, 20, 3.0f, "Source bitmap too small"},
    {"horizontal scale factor 0, before the horizontal pass", 100, 50, 1, 40, 3.0f, "Floating point division by zero"},
    {"vertical scale factor 0, after the horizontal pass", 4000, 30, 120, 1, 3.0f, "Floating point division by zero"},
    {"work bitmap of one row", 50, 1, 60, 2, 3.0f, "Scan line index out of range"},
    {"Dest of one row from two rows", 1, 2, 3, 1, 3.0f, "Floating point division by zero"},
    {"one row to one row", 3, 1, 3, 1, 3.0f, "Scan line index out of range"},
    // Destination sides below 1 leave Dest without rows: the row-access error, unless a
    // source side of 1 divides by a scale factor of 0 first.
    {"Dest without pixels", 10, 10, 0, 0, 3.0f, "Scan line index out of range"},
    {"Dest without pixels from one column", 1, 10, 0, 0, 3.0f, "Floating point division by zero"},
    {"support 0", 10, 10, 20, 20, 0.0f, "Invalid filter support"},
    {"negative support", 10, 10, 20, 20, -3.0f, "Invalid filter support"},
    {"support not a number", 10, 10, 20, 20, std::numeric_limits<float>::quiet_NaN(), "Invalid filter support"},
    {"infinite support", 10, 10, 20, 20, std::numeric_limits<float>::infinity(), "Invalid filter support"},
    {"support too large for any window", 10, 10, 20, 20, 1e30f, "Filter window too large"},
};

class ResampleFailures : public ::testing::TestWithParam<test::ResampleForm> {};

TEST_P(ResampleFailures, EachFailsWithItsMessageAndLeavesDestUnchanged) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.what);
        const TRgbBitmap source = c.srcW > 0 ? test::NoiseBitmap(c.srcW, c.srcH, 7) : TRgbBitmap(c.srcW, c.srcH);
        const TRgbBitmap before = test::NoiseBitmap(c.dstW, c.dstH, 11);
        TRgbBitmap dest = before;
        try {
            GetParam().resample(source, dest, Lanczos3Kernel, c.support);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(dest, before);
    }
}

TEST_P(ResampleFailures, OneByOneFromOneByOneIsNotAFailureOfScaleButOfRows) {
    // n = 1 gives the scale factor d / n = 1; the single row still fails at the row walk.
    const TRgbBitmap source = test::NoiseBitmap(1, 1, 3);
    TRgbBitmap dest = test::NoiseBitmap(1, 1, 4);
    const TRgbBitmap before = dest;
    EXPECT_THROW(GetParam().resample(source, dest, Lanczos3Kernel, 3.0f), EInvalidGraphicOperation);
    EXPECT_EQ(dest, before);
}

INSTANTIATE_TEST_SUITE_P(Forms, ResampleFailures, ::testing::ValuesIn(test::kResampleForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie
