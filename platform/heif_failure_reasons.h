// The Czech reasons of libheif's failures ("HEIF error #code.subcode"), part of the
// reasons that failure_reasons.h puts after a failure's message.
#pragma once

#include <string>

namespace galerie {

inline constexpr const char* kHeifErrorStart = "HEIF error #";

// The reason of a "HEIF error #code.subcode" message; a general one for codes without a
// row of their own, empty for a message of another shape.
std::string HeifMessageReason(const std::string& message);

}  // namespace galerie
