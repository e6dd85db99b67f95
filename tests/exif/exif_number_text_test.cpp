#include "exif/exif_number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace galerie {
namespace {

TEST(FormatFixedRounded, EighteenDigitsThenHalvesAwayFromZero) {
    struct TCase {
        long double value;
        int decimals;
        const char* expected;
    };
    const TCase cases[] = {
        {2.8L, 2, "2.80"},
        {3.625L, 2, "3.63"},
        {3.615L, 2, "3.62"},  // held as 3.61499...98: 18 digits give 3.61500..., then up
        {2985.0L / 1000, 2, "2.99"},
        {0.0L, 2, "0.00"},
        {0.004L, 2, "0.00"},
        {0.005L, 2, "0.01"},
        {0.5L, 0, "1"},
        {0.49L, 0, "0"},
        {1.5L, 0, "2"},
        {2.5L, 0, "3"},  // away from zero, not to even
        {999.995L, 2, "1000.00"},
        {99.5L, 0, "100"},
        {4294967295.0L, 2, "4294967295.00"},
        {1e20L, 0, "100000000000000000000"},
        {1152921504606846976.0L, 0, "1152921504606846980"},
        {-2.5L, 0, "-3"},
        {-0.001L, 2, "0.00"},  // no negative zero
        {123.456L, 1, "123.5"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatFixedRounded(c.value, c.decimals), c.expected) << static_cast<double>(c.value);
}

TEST(FormatFixedRounded, ValuesThatAreNotFiniteGiveTheEmptyText) {
    EXPECT_EQ(FormatFixedRounded(HUGE_VALL, 0), "");
    EXPECT_EQ(FormatFixedRounded(-HUGE_VALL, 2), "");
    EXPECT_EQ(FormatFixedRounded(std::nanl(""), 2), "");
}

TEST(FormatFixedRounded, LargestExtendedValueIsWrittenWhole) {
    const std::string text = FormatFixedRounded(std::ldexp(1.0L, 16383), 0);
    EXPECT_EQ(text.size(), 4932u);
    EXPECT_EQ(text.substr(0, 19), "5948657476786158830");
    EXPECT_EQ(text.find_first_not_of('0', 18), std::string::npos);
}

}  // namespace
}  // namespace galerie
