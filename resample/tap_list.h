// Filter weights of one axis: one list of taps per destination column (or row), built
// once before the pass that uses them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "resample/kernels.h"

namespace galerie {

// Message texts of the resampler's own failures.
inline constexpr const char* kSourceTooSmall = "Source bitmap too small";
inline constexpr const char* kInvalidSupport = "Invalid filter support";
inline constexpr const char* kFilterWindowTooLarge = "Filter window too large";

// One term of a filter sum.
struct TWeightTap {
    std::int32_t SourceIndex;  // source column or row, already brought inside the source
    float Weight;              // never 0
};

// The taps of one destination index, in the order of increasing unreflected position.
// Taps.size() is the list's room; only the first TapCount entries are taps.
struct TTapList {
    std::int32_t TapCount = 0;
    std::vector<TWeightTap> Taps;
};

// Most taps (sum of the lists' room) one axis may hold. A 60000-pixel side shrunk with
// support 3 needs about 360 thousand; the limit only stops a nonsense support or a
// bitmap thousands of times wider than tall from asking for gigabytes of taps.
inline constexpr std::int64_t kMaxAxisTaps = std::int64_t{1} << 26;

// The largest side the resampler makes: each destination pixel takes at least nine tap
// positions (support 3 both ways, plus the window's ends).
inline constexpr std::int64_t kLargestMadeSide = kMaxAxisTaps / 9;

// The filter geometry of one axis.
struct TAxisFilter {
    float ScaleFactor;      // s: (d - 1) / (n - 1), or d / n for n = 1
    float HalfWidth;        // w: Support, or Support / s when shrinking
    float Stretch;          // t: 1 / s when shrinking, else 1 (unused)
    std::int32_t Capacity;  // integer part of w * 2 + 1
};

// s for a source side n (>= 1) and destination side d, rounded once to float.
float AxisScaleFactor(std::int32_t n, std::int32_t d);

// w, t and the capacity for scale factor s. Throws EMathError("Floating point division
// by zero") for s = 0, and EOutOfResources when d lists would exceed kMaxAxisTaps.
TAxisFilter MakeAxisFilter(float s, float support, std::int32_t d);

// Centre of destination pixel i in source positions: i / s, stored as a float.
float DestinationCentre(std::int32_t i, float s);

// Brings an unreflected position j inside 0..n-1. One reflection: -j below 0, 2n-1-j
// at or past n (mirror on the first pixel, half a pixel past the last).
std::int32_t ReflectIndex(std::int64_t j, std::int32_t n);

// The d tap lists of an axis with n source pixels.
std::vector<TTapList> BuildTapLists(std::int32_t n, std::int32_t d, const TAxisFilter& axis, TFilterKernel kernel);

// The d tap lists of an axis as BuildTapLists makes them, shared. While a TKeepTapLists
// (resample.h) lives, lists once built are kept, keyed by n, d, kernel and support (the
// axis filter follows from them), and handed out again; without a keeper every call
// builds afresh.
std::shared_ptr<const std::vector<TTapList>> SharedTapLists(std::int32_t n, std::int32_t d, const TAxisFilter& axis,
                                                            TFilterKernel kernel, float support);

// Most axes kept, and most taps (sum of the lists' room) over all of them: a hundred
// photograph-sized axes of 40 thousand taps each. An axis larger than the whole budget is
// built for its call only.
inline constexpr std::size_t kMaxKeptAxes = 32;
inline constexpr std::int64_t kMaxKeptTaps = std::int64_t{1} << 22;

}  // namespace galerie
