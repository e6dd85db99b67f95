// The arithmetic of one output pixel, as the reference passes do it.
#pragma once

#include <cmath>
#include <cstdint>

namespace galerie {

// sum + value * weight, formed in long double and stored as a float.
inline float AddWeighted(float sum, std::uint8_t value, float weight) {
    return static_cast<float>(static_cast<long double>(sum) + static_cast<long double>(value) * weight);
}

// Above 255 gives 255; 0 or more gives the nearest integer, ties to even; anything else
// (negative, or NaN from a kernel that returns one) gives 0.
inline std::uint8_t ByteFromSum(float sum) {
    if (sum > 255.0f) return 255;
    if (!(sum >= 0.0f)) return 0;
    const float whole = std::floor(sum);
    const float fraction = sum - whole;  // exact: both lie in the same or adjacent binades
    auto result = static_cast<std::uint32_t>(whole);
    if (fraction > 0.5f || (fraction == 0.5f && (result & 1u) != 0)) ++result;
    return static_cast<std::uint8_t>(result);
}

}  // namespace galerie
