// One input of str_to_int_fuzz: the bytes as a setting's text. TryStrToInt must agree with
// a parse of its own written differently (prefix table, std::from_chars for the digits,
// 64-bit range check), and StrToInt must return the same value or fail with the exact
// message that names the text.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_inputs.h"
#include "platform/errors.h"
#include "platform/str_to_int.h"

namespace galerie::fuzz {

namespace {

// Leading blanks, one optional sign, then decimal digits or hexadecimal digits after one
// of the prefixes; nothing else, and the value within the signed 32-bit range.
std::optional<std::int32_t> ReferenceParse(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
        if (text.starts_with(prefix)) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    // from_chars takes no sign and no prefix for unsigned numbers, so only digits remain.
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string CheckStrToIntInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> got = TryStrToInt(text);
    const std::optional<std::int32_t> expected = ReferenceParse(text);
    if (got != expected)
        return "TryStrToInt gave " + (got ? std::to_string(*got) : "nothing") + ", the reference parse " +
               (expected ? std::to_string(*expected) : "nothing");
    try {
        const std::int32_t value = StrToInt(text);
        if (!got) return "StrToInt accepted a text that TryStrToInt refuses";
        if (value != *got) return "StrToInt and TryStrToInt disagree";
    } catch (const EConvertError& e) {
        if (got) return "StrToInt refused a text that TryStrToInt accepts";
        // what() is a C string: a text holding a NUL byte shows up to that byte.
        const std::string expected = "'" + text + "' is not a valid integer value";
        if (std::string(e.what()) != expected.c_str()) return "StrToInt's message does not name the text";
    }
    return {};
}

}  // namespace galerie::fuzz
