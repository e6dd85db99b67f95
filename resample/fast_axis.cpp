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
// i.e. when every earlier weight's exponent is at least exp(w_k) - 32. Lists that meet
// this are Fused. Bounds on the weights keep every non-zero sum a normal float and far
// from overflow, and the byte conversion within integer range.
//
// Lists that break it (a weight 2^33 times smaller ahead of a larger one, as near the
// edge of a kernel's support) can still take the fused form when each step is checked:
// since m = y = v * |w_k| < 2^8 * |w_k|, the case needs 0 < |x| <= 2^(e-64) < |w_k| * 2^-56.
// A sum whose partial sum never falls in that range before a tap takes the same value in
// both forms at every step; one that does is redone in long double. With |w_k| >= 2^-70
// the threshold |w_k| * 2^-56 is a normal float, exact, and the check is exact too.
namespace {

constexpr float kSmallestWeight = 0x1p-100f;
constexpr float kSmallestCheckedWeight = 0x1p-70f;
constexpr float kLargestWeight = 0x1p20f;
constexpr long double kLargestWeightSum = 0x1p20L;

// The bounds every list of a fused form keeps (NaN fails them too).
bool WeightsInBounds(const TTapList& list, float smallest) {
    long double weightSum = 0;
    for (std::int32_t k = 0; k < list.TapCount; ++k) {
        const float a = std::fabs(list.Taps[static_cast<std::size_t>(k)].Weight);
        if (!(a >= smallest && a <= kLargestWeight)) return false;
        weightSum += a;
    }
    return weightSum <= kLargestWeightSum;
}

bool ExponentsCloseEnough(const TTapList& list) {
    int smallestExponent = INT_MAX;
    for (std::int32_t k = 0; k < list.TapCount; ++k) {
        const int exponent = std::ilogb(list.Taps[static_cast<std::size_t>(k)].Weight);
        if (smallestExponent < exponent - 32) return false;
        smallestExponent = std::min(smallestExponent, exponent);
    }
    return true;
}

}  // namespace

bool FusedSumsAreExact(const TTapList& list) {
    return WeightsInBounds(list, kSmallestWeight) && ExponentsCloseEnough(list);
}

TSumForm SumFormOf(const TTapList& list) {
    if (FusedSumsAreExact(list)) return TSumForm::Fused;
    if (WeightsInBounds(list, kSmallestCheckedWeight)) return TSumForm::Checked;
    return TSumForm::LongDouble;
}

float CheckThreshold(float weight) { return std::fabs(weight) * 0x1p-56f; }

TFastAxis MakeFastAxis(const std::vector<TTapList>& lists) {
    TFastAxis axis;
    for (const TTapList& list : lists) axis.Length = std::max(axis.Length, list.TapCount);
    const std::size_t length = static_cast<std::size_t>(axis.Length);
    axis.Index.assign(lists.size() * length, 0);
    axis.Weight.assign(lists.size() * length, 0.0f);
    axis.Threshold.assign(lists.size() * length, 0.0f);
    axis.Form.assign(lists.size(), TSumForm::LongDouble);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const TTapList& list = lists[i];
        const auto count = static_cast<std::size_t>(list.TapCount);
        for (std::size_t k = 0; k < count; ++k) {
            axis.Index[i * length + k] = list.Taps[k].SourceIndex;
            axis.Weight[i * length + k] = list.Taps[k].Weight;
            axis.Threshold[i * length + k] = CheckThreshold(list.Taps[k].Weight);
        }
        // Padding adds value * +0 = +0 to a sum that is never -0, which changes nothing
        // (its threshold 0 passes every check); it repeats the last index so that it
        // reads memory already at hand.
        const std::int32_t padIndex = count > 0 ? list.Taps[count - 1].SourceIndex : 0;
        for (std::size_t k = count; k < length; ++k) axis.Index[i * length + k] = padIndex;
        axis.Form[i] = SumFormOf(list);
    }
    return axis;
}

TVerticalAxis MakeVerticalAxis(const std::vector<TTapList>& lists, TRowWalk work) {
    TVerticalAxis axis{MakeFastAxis(lists), {}};
    axis.rows.resize(axis.taps.Index.size());
    for (std::size_t t = 0; t < axis.rows.size(); ++t)
        axis.rows[t] = work.Row0 + static_cast<std::ptrdiff_t>(axis.taps.Index[t]) * work.Step;
    return axis;
}

}  // namespace galerie
