// Message texts of the resampler's own failures.
#pragma once

namespace galerie {

inline constexpr const char* kSourceTooSmall = "Source bitmap too small";
inline constexpr const char* kInvalidSupport = "Invalid filter support";
inline constexpr const char* kFilterWindowTooLarge = "Filter window too large";

}  // namespace galerie
