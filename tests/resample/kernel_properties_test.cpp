// Properties every filter of the catalogue must have, checked for each row: the kernel
// vanishes past the support it is listed with and not before, it is even, it peaks at 0,
// and its integer shifts add up to about 1 (so the listed support is the kernel's own).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resample/kernels.h"

namespace galerie {
namespace {

// Arguments from 0 to `top` in steps of 1/64 (exact in float), with the last float below
// and the first above each step where a piece of a kernel might end.
std::vector<float> ArgumentsUpTo(float top) {
    std::vector<float> xs;
    for (float x = 0.0f; x <= top; x += 1.0f / 64) {
        xs.push_back(x);
        xs.push_back(std::nextafter(x, 0.0f));
        xs.push_back(std::nextafter(x, top + 1));
    }
    return xs;
}

TEST(KernelProperties, ZeroPastTheSupportAndNotZeroJustInsideIt) {
    for (const TNamedFilter& filter : FilterCatalogue) {
        SCOPED_TRACE(filter.Name);
        const float past = std::nextafter(filter.Support, 100.0f);
        for (const float x : {past, filter.Support + 0.25f, filter.Support * 2, 1000.0f}) {
            EXPECT_EQ(filter.Kernel(x), 0.0f) << x;
            EXPECT_EQ(filter.Kernel(-x), 0.0f) << -x;
        }
        // A listed support larger than the kernel's reach would waste taps on zero weights.
        EXPECT_NE(filter.Kernel(filter.Support * 0.99f), 0.0f);
    }
}

TEST(KernelProperties, EvenExceptForTheHalfOpenBox) {
    for (const TNamedFilter& filter : FilterCatalogue) {
        SCOPED_TRACE(filter.Name);
        const bool box = filter.Kernel == BoxKernel;
        for (const float x : ArgumentsUpTo(filter.Support * 1.25f)) {
            if (box && x == 0.5f) {
                // A centre half-way between two pixels takes only the lower one.
                EXPECT_EQ(filter.Kernel(x), 1.0f);
                EXPECT_EQ(filter.Kernel(-x), 0.0f);
                continue;
            }
            ASSERT_EQ(filter.Kernel(-x), filter.Kernel(x)) << x;
        }
    }
}

TEST(KernelProperties, PeaksAtZeroWithAPositiveValueOfAtMostOne) {
    for (const TNamedFilter& filter : FilterCatalogue) {
        SCOPED_TRACE(filter.Name);
        const float peak = filter.Kernel(0.0f);
        EXPECT_GT(peak, 0.0f);
        EXPECT_LE(peak, 1.0f);
        for (const float x : ArgumentsUpTo(filter.Support)) {
            ASSERT_LE(std::fabs(filter.Kernel(x)), peak) << x;
            ASSERT_LE(std::fabs(filter.Kernel(-x)), peak) << -x;
        }
    }
}

TEST(KernelProperties, IntegerShiftsAddUpToAboutOne) {
    // Resampling does not normalise its weights, so a flat area keeps its level only as
    // far as these sums are 1; Lanczos3's stray furthest from it, by about half a percent.
    for (const TNamedFilter& filter : FilterCatalogue) {
        SCOPED_TRACE(filter.Name);
        const int reach = static_cast<int>(std::ceil(filter.Support)) + 1;
        for (float offset = 0.0f; offset < 1.0f; offset += 1.0f / 64) {
            double sum = 0;
            for (int k = -reach; k <= reach; ++k) sum += filter.Kernel(offset - static_cast<float>(k));
            EXPECT_NEAR(sum, 1.0, 0.01) << "offset " << offset;
        }
    }
}

}  // namespace
}  // namespace galerie
