// Tap lists checked directly: the axis geometry, the taps of known windows, reflection,
// and that no list is ever written past its room.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "resample/kernels.h"
#include "resample/resample.h"
#include "resample/tap_list.h"

namespace galerie {
namespace {

TEST(TapList, ShrinkingSixteenHundredToOneHundredTwenty) {
    const float s = AxisScaleFactor(1600, 120);
    EXPECT_EQ(s, static_cast<float>(119.0L / 1599.0L));
    EXPECT_NEAR(s, 0.0744215, 0.5e-7);
    const TAxisFilter axis = MakeAxisFilter(s, 3.0f, 120);
    EXPECT_NEAR(axis.HalfWidth, 40.3109, 0.5e-4);
    EXPECT_NEAR(axis.Stretch, 13.4370, 0.5e-4);
    EXPECT_EQ(axis.Capacity, 81);

    const std::vector<TTapList> lists = BuildTapLists(1600, 120, axis, Lanczos3Kernel);
    ASSERT_EQ(lists.size(), 120u);
    // Destination 0 is centred on 0: positions -40..40, the negative ones mirrored.
    ASSERT_EQ(lists[0].TapCount, 81);
    for (int k = 0; k < 81; ++k) EXPECT_EQ(lists[0].Taps[k].SourceIndex, std::abs(k - 40)) << k;
    // The last centre lies a little past the last pixel, not on it.
    EXPECT_EQ(DestinationCentre(119, s), 1599.0001220703125f);
    EXPECT_GT(DestinationCentre(119, s), 1599.0f);
}

TEST(TapList, SameSizeLanczosHasFiveTapsWithOneInTheMiddle) {
    const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(10, 10), 3.0f, 10);
    EXPECT_EQ(axis.ScaleFactor, 1.0f);
    EXPECT_EQ(axis.Capacity, 7);
    const std::vector<TTapList> lists = BuildTapLists(10, 10, axis, Lanczos3Kernel);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(lists[i].TapCount, 5);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(lists[i].Taps[k].SourceIndex, ReflectIndex(i - 2 + k, 10));
            if (k == 2)
                EXPECT_EQ(lists[i].Taps[k].Weight, 1.0f);
            else
                EXPECT_LT(std::fabs(lists[i].Taps[k].Weight), 3e-8f);
        }
    }
    // Reflection at both ends: the first pixel is its own mirror, the last is repeated.
    EXPECT_EQ(lists[0].Taps[0].SourceIndex, 2);
    EXPECT_EQ(lists[0].Taps[1].SourceIndex, 1);
    EXPECT_EQ(lists[9].Taps[3].SourceIndex, 9);
    EXPECT_EQ(lists[9].Taps[4].SourceIndex, 8);
}

TEST(TapList, OneReflectionMirrorsOnTheFirstPixelAndPastTheLast) {
    EXPECT_EQ(ReflectIndex(-2, 10), 2);
    EXPECT_EQ(ReflectIndex(-1, 10), 1);
    EXPECT_EQ(ReflectIndex(10, 10), 9);
    EXPECT_EQ(ReflectIndex(11, 10), 8);
    EXPECT_EQ(ReflectIndex(-9, 10), 9);
    EXPECT_EQ(ReflectIndex(19, 10), 0);
    for (int j = 0; j < 10; ++j) EXPECT_EQ(ReflectIndex(j, 10), j);
}

TEST(TapList, PositionsBeyondOneReflectionAreReflectedAgainUntilInside) {
    // A source of one pixel: everything reads it.
    for (int j = -7; j <= 7; ++j) EXPECT_EQ(ReflectIndex(j, 1), 0) << j;
    // Two pixels: -1 mirrors to 1, 2 to 1, 3 to 0; the pattern repeats every 3 positions.
    const int two[] = {1, 0, 1, 1, 0, 1, 1, 0, 1};  // positions -4..4
    for (int j = -4; j <= 4; ++j) EXPECT_EQ(ReflectIndex(j, 2), two[j + 4]) << j;
    // Every position lands inside, and both mirrors hold everywhere.
    for (int n = 1; n <= 9; ++n)
        for (int j = -40; j <= 40; ++j) {
            SCOPED_TRACE("n=" + std::to_string(n) + " j=" + std::to_string(j));
            const int k = ReflectIndex(j, n);
            EXPECT_GE(k, 0);
            EXPECT_LT(k, n);
            EXPECT_EQ(ReflectIndex(-j, n), k);
            EXPECT_EQ(ReflectIndex(2 * n - 1 - j, n), k);
        }
}

TEST(TapList, EveryKernelAndSmallSizeStaysInsideTheSourceAndTheRoom) {
    for (const TNamedFilter& filter : FilterCatalogue)
        for (int n = 1; n <= 12; ++n)
            for (int d = 1; d <= 12; ++d) {
                const float s = AxisScaleFactor(n, d);
                if (s == 0.0f) continue;  // d = 1 from a longer side fails, tested elsewhere
                SCOPED_TRACE(std::string(filter.Name) + " " + std::to_string(n) + "->" + std::to_string(d));
                const TAxisFilter axis = MakeAxisFilter(s, filter.Support, d);
                const std::vector<TTapList> lists = BuildTapLists(n, d, axis, filter.Kernel);
                ASSERT_EQ(static_cast<int>(lists.size()), d);
                for (const TTapList& list : lists) {
                    EXPECT_GE(static_cast<int>(list.Taps.size()), axis.Capacity);
                    ASSERT_LE(list.TapCount, static_cast<int>(list.Taps.size()));
                    EXPECT_GT(list.TapCount, 0);
                    for (int k = 0; k < list.TapCount; ++k) {
                        EXPECT_GE(list.Taps[k].SourceIndex, 0);
                        EXPECT_LT(list.Taps[k].SourceIndex, n);
                        EXPECT_NE(list.Taps[k].Weight, 0.0f);
                    }
                }
            }
}

// A kernel that ignores its support: every position of the window gets a weight.
float EverywhereOne(float) { return 1.0f; }

TEST(TapList, KernelNonZeroBeyondItsSupportGetsRoomForItsWholeWindow) {
    const TAxisFilter axis = MakeAxisFilter(AxisScaleFactor(7, 10), 1.0f, 10);
    EXPECT_EQ(axis.Capacity, 3);
    const std::vector<TTapList> lists = BuildTapLists(7, 10, axis, EverywhereOne);
    for (int i = 0; i < 10; ++i) {
        const float c = DestinationCentre(i, axis.ScaleFactor);
        const int window = static_cast<int>(std::ceil(c + 1.0f) - std::floor(c - 1.0f)) + 1;
        EXPECT_EQ(lists[i].TapCount, window) << i;
        EXPECT_LE(lists[i].TapCount, static_cast<int>(lists[i].Taps.size()));
    }
}

TEST(TapList, ScaleFactorZeroIsADivisionByZero) {
    EXPECT_EQ(AxisScaleFactor(100, 1), 0.0f);
    try {
        MakeAxisFilter(0.0f, 3.0f, 1);
        FAIL() << "no error";
    } catch (const EMathError& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
}

TEST(TapList, AxisNeedingTooManyTapsIsRefusedBeforeAnyStorage) {
    // 2^29 pixels to 2: one list would span more than three thousand million positions.
    const float s = AxisScaleFactor(1 << 29, 2);
    EXPECT_THROW(MakeAxisFilter(s, 3.0f, 2), EOutOfResources);
    EXPECT_THROW(MakeAxisFilter(1.0f, 1e30f, 10), EOutOfResources);
    EXPECT_NO_THROW(MakeAxisFilter(AxisScaleFactor(60000, 120), 3.0f, 120));
}

std::shared_ptr<const std::vector<TTapList>> Shared(std::int32_t n, std::int32_t d,
                                                    TFilterKernel kernel = Lanczos3Kernel, float support = 3.0f) {
    return SharedTapLists(n, d, MakeAxisFilter(AxisScaleFactor(n, d), support, d), kernel, support);
}

TEST(SharedTapLists, KeptPerSidesKernelAndSupportAndEqualToFreshOnes) {
    const TKeepTapLists keep;
    const auto first = Shared(1600, 120);
    EXPECT_TRUE(Shared(1600, 120) == first);
    const std::vector<TTapList> fresh =
        BuildTapLists(1600, 120, MakeAxisFilter(AxisScaleFactor(1600, 120), 3.0f, 120), Lanczos3Kernel);
    ASSERT_EQ(first->size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        ASSERT_EQ((*first)[i].TapCount, fresh[i].TapCount) << i;
        for (int k = 0; k < fresh[i].TapCount; ++k) {
            EXPECT_EQ((*first)[i].Taps[k].SourceIndex, fresh[i].Taps[k].SourceIndex);
            EXPECT_EQ((*first)[i].Taps[k].Weight, fresh[i].Taps[k].Weight);
        }
    }
    // Any difference in the key gives lists of their own.
    EXPECT_FALSE(Shared(1601, 120) == first);
    EXPECT_FALSE(Shared(1600, 121) == first);
    EXPECT_FALSE(Shared(1600, 120, MitchellKernel) == first);
    EXPECT_FALSE(Shared(1600, 120, Lanczos3Kernel, 2.0f) == first);
}

TEST(SharedTapLists, WithoutAKeeperEveryCallBuildsAfresh) {
    const auto first = Shared(1600, 120);
    EXPECT_FALSE(Shared(1600, 120) == first);
}

TEST(SharedTapLists, TheLongestUnusedAxisMakesRoomWhenTheKeptAxesAreFull) {
    const TKeepTapLists keep;
    const auto oldest = Shared(1000, 100);
    std::vector<std::shared_ptr<const std::vector<TTapList>>> later;
    for (std::size_t i = 1; i < kMaxKeptAxes; ++i) later.push_back(Shared(1000, 100 + static_cast<std::int32_t>(i)));
    EXPECT_TRUE(Shared(1000, 100) == oldest);  // still kept, and now the latest used
    later.push_back(Shared(2000, 100));        // one more pushes out the longest unused
    EXPECT_TRUE(Shared(1000, 100) == oldest);
    EXPECT_FALSE(Shared(1000, 101) == later.front());
}

}  // namespace
}  // namespace galerie
