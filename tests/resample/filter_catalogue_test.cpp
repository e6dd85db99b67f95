#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "resample/filter_catalogue.h"

namespace galerie {
namespace {

TEST(FilterCatalogue, ListsTheSevenFiltersInOrder) {
    const struct { const char* name; TFilterKernel kernel; float support; } expected[] = {
        {"Box", BoxKernel, 0.5f},         {"Triangle", TriangleKernel, 1.0f}, {"Hermite", HermiteKernel, 1.0f},
        {"Bell", BellKernel, 1.5f},       {"B-Spline", BSplineKernel, 2.0f},  {"Lanczos3", Lanczos3Kernel, 3.0f},
        {"Mitchell", MitchellKernel, 2.0f},
    };
    ASSERT_EQ(FilterCatalogue.size(), std::size(expected));
    for (std::size_t i = 0; i < FilterCatalogue.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string(FilterCatalogue[i].Name), expected[i].name);
        EXPECT_EQ(FilterCatalogue[i].Kernel, expected[i].kernel);
        EXPECT_EQ(FilterCatalogue[i].Support, expected[i].support);
    }
}

TEST(FilterCatalogue, EveryKernelIsZeroJustPastItsSupport) {
    for (const TNamedFilter& filter : FilterCatalogue) {
        SCOPED_TRACE(filter.Name);
        const float past = std::nextafter(filter.Support, 100.0f);
        EXPECT_EQ(filter.Kernel(past), 0.0f);
        EXPECT_EQ(filter.Kernel(-past), 0.0f);
        EXPECT_NE(filter.Kernel(0.0f), 0.0f);
    }
}

}  // namespace
}  // namespace galerie
