#include "platform/str_to_int.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace galerie {
namespace {

struct ValidCase {
    const char* text;
    std::int32_t value;
};

TEST(StrToInt, AcceptsBlanksSignsAndEveryHexPrefix) {
    // Kept as laid out: four cases to a line.
    // clang-format off
    const ValidCase cases[] = {
        {"120", 120},        {" 120", 120},       {"   +120", 120}, {"$78", 120},
        {"0x78", 120},       {"0X78", 120},       {"x78", 120},    {"X78", 120},
        {"-$78", -120},      {"$ff", 255},        {"$FF", 255},    {"0", 0},
        {"-0", 0},           {"007", 7},          {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"$7FFFFFFF", 2147483647}, {"-$80000000", INT32_MIN},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

TEST(StrToInt, RejectsAnythingElseWithTheConversionMessage) {
    // Kept as laid out: the texts in reading order.
    // clang-format off
    const char* invalid[] = {"120 ", "", " ", "1 2", "2147483648", "-2147483649", "abc",
                             "+", "-", "$", "0x", "x", "12a", "$80000000", "\t1", "+-1", "1.0"};
    // clang-format on
    for (const char* text : invalid) {
        SCOPED_TRACE(text);
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

}  // namespace
}  // namespace galerie
