#include "resample/fast_axis.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace galerie {

// Why a fused multiply-add in float gives the long double result, and when it does not.
//
// One step of a sum: x is the float sum so far, y = v * w the product of an 8-bit value
// and a float weight (at most 32 significant bits), z = x + y exactly. The long double
// form stores round24(round64(z)); the fused form stores round24(z). They differ only
// when round64(z) lands exactly on a midpoint m between two floats while z does not,
// that is 0 < |z - m| <= 2^(e-64) with 2^e <= m < 2^(e+1). Counting the granularity of
// x (a float), of y (32 bits) and of m (25 bits) shows this needs y == m exactly and
// 0 < |x| <= 2^(e-64): a product that is itself a midpoint, after a sum 2^64 times
// smaller. Neither double nor fused arithmetic avoids that case in general (double
// rounding in double differs for 2^(e-64) < |x| <= 2^(e-53)), so it is ruled out per list:
//
// Every partial sum is a multiple of the finest ulp among the earlier weights, so a
// non-zero |x| before tap k is at least min over i < k of 2^(exp(w_i) - 23), and
// e <= exp(w_k) + 8. The case cannot arise when that minimum exceeds 2^(exp(w_k) - 56),
// i.e. when every earlier weight's exponent is at least exp(w_k) - 32. Lists that break
// this (a weight 2^33 times smaller ahead of a larger one, as near a kernel's support
// edge) are left to the long double code. Bounds on the weights keep every non-zero sum
// a normal float and far from overflow, and the byte conversion within integer range.
namespace {

constexpr float kSmallestWeight = 0x1p-100f;
constexpr float kLargestWeight = 0x1p20f;
constexpr long double kLargestWeightSum = 0x1p20L;

}  // namespace

bool FusedSumsAreExact(const TTapList& list) {
    int smallestExponent = INT_MAX;
    long double weightSum = 0;
    for (std::int32_t k = 0; k < list.TapCount; ++k) {
        const float w = list.Taps[static_cast<std::size_t>(k)].Weight;
        const float a = std::fabs(w);
        if (!(a >= kSmallestWeight && a <= kLargestWeight)) return false;  // NaN too
        weightSum += a;
        const int exponent = std::ilogb(w);
        if (smallestExponent < exponent - 32) return false;
        smallestExponent = std::min(smallestExponent, exponent);
    }
    return weightSum <= kLargestWeightSum;
}

TFastAxis MakeFastAxis(const std::vector<TTapList>& lists) {
    TFastAxis axis;
    for (const TTapList& list : lists) axis.Length = std::max(axis.Length, list.TapCount);
    const std::size_t length = static_cast<std::size_t>(axis.Length);
    axis.Index.assign(lists.size() * length, 0);
    axis.Weight.assign(lists.size() * length, 0.0f);
    axis.Fused.assign(lists.size(), 0);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const TTapList& list = lists[i];
        const auto count = static_cast<std::size_t>(list.TapCount);
        for (std::size_t k = 0; k < count; ++k) {
            axis.Index[i * length + k] = list.Taps[k].SourceIndex;
            axis.Weight[i * length + k] = list.Taps[k].Weight;
        }
        // Padding adds value * +0 = +0 to a sum that is never -0, which changes nothing;
        // it repeats the last index so that it reads memory already at hand.
        const std::int32_t padIndex = count > 0 ? list.Taps[count - 1].SourceIndex : 0;
        for (std::size_t k = count; k < length; ++k) axis.Index[i * length + k] = padIndex;
        axis.Fused[i] = FusedSumsAreExact(list) ? 1 : 0;
    }
    return axis;
}

}  // namespace galerie
