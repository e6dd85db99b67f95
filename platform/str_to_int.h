// Integer conversion of a setting's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace galerie {

// Leading blanks, then an optional "+" or "-", then decimal digits, or hexadecimal digits
// after "$", "x" or "0x" (x in either case). Nothing may follow and the value must fit a
// signed 32-bit integer. Returns nothing for any other text.
std::optional<std::int32_t> TryStrToInt(const std::string& text);

// As TryStrToInt; invalid text throws EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

}  // namespace galerie
