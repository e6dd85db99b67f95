// The short Czech reason that the command line puts after a failure's message, so that a
// photographer tells a damaged file from an unsupported or a missing one. The messages
// themselves stay as they are (scripts and the window's texts rely on them); the reason
// is added in parentheses: "JPEG error #59. (poškozená data JPEG: soubor je useknutý)".
#pragma once

#include <exception>
#include <string>

namespace galerie {

// The reason of a libjpeg failure whose code has no row of its own.
inline constexpr const char* kJpegGeneralReason = "soubor JPEG je poškozený nebo v podobě, kterou program neumí číst";

// The row of a libjpeg message code ("JPEG error #N"), or nullptr when the code has none.
const char* JpegCodeReason(int code);

// The Czech reason of an error's message; empty when the table knows none.
std::string CzechReason(const std::string& message);

// The error's text as the error box shows it, then its Czech reason in parentheses.
std::string ErrorTextWithReason(const std::exception& error);

// The same with the reason on a line of its own, for a box whose text no rule fixes.
std::string ErrorTextWithReasonBelow(const std::exception& error);

}  // namespace galerie
