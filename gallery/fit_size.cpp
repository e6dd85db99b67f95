/*
 * Works out an output image's size from the photograph's sides and the limits. One scale is chosen
 * and applied to both sides, which are then rounded separately. The double-density preview starts
 * from the ordinary fit and replaces it only for wide photographs that gain from a larger scale.
 */
#include "gallery/fit_size.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "resample/tap_list.h"

namespace galerie {

namespace {

// Sides beyond this cannot be a bitmap side; kept finite so the conversion is defined.
constexpr long double kSideCeiling = 4.0e9L;

// NaN must be caught first: it passes both comparisons with the ceiling, and casting it to an
// integer is undefined. A tie goes to the even side, so 2.5 becomes 2.
std::int64_t RoundSide(long double side) {
    if (std::isnan(side)) throw EMathError(kInvalidOperation);
    if (side > kSideCeiling || side < -kSideCeiling) throw EMathError("Floating point overflow");
    return static_cast<std::int64_t>(std::nearbyintl(side));  // default mode: ties to even
}

}  // namespace

TTargetSize FitTargetSize(std::int32_t width, std::int32_t height, double heightLimit, double widthLimit,
                          bool enlarge) {
    if (width < 1 || height < 1) throw EMathError(kDivisionByZero);
    // Only the longer side's limit counts, and a square uses the width's: 3000x2000 with a width
    // limit of 120 scales by 0.04 to 120x80.
    const double s = height > width ? static_cast<double>(static_cast<long double>(heightLimit) / height)
                                    : static_cast<double>(static_cast<long double>(widthLimit) / width);
    if (!enlarge && s > 1) return {width, height};
    return {RoundSide(static_cast<long double>(width) * s), RoundSide(static_cast<long double>(height) * s)};
}

TTargetSize Preview2xTargetSize(std::int32_t width, std::int32_t height, double heightLimit, double widthLimit,
                                bool enlarge) {
    const TTargetSize fitted = FitTargetSize(width, height, heightLimit, widthLimit, enlarge);
    // 3:2 and narrower, and limits that make no image, stay as fitted.
    if (std::int64_t{width} * 2 <= std::int64_t{height} * 3 || !(widthLimit > 0)) return fitted;
    const long double widest =
        std::min(static_cast<long double>(widthLimit) * kWidePreviewWidths, static_cast<long double>(kLargestMadeSide));
    // Aims at a height of two thirds of the width limit. For 4000x1000 and 120 that is 0.08, or
    // 320x80 instead of the fitted 120x30, unless the cap on the width gives less.
    const double tall = static_cast<double>(static_cast<long double>(widthLimit) * 2 / (3.0L * height));
    const double wide = static_cast<double>(widest / width);
    const double fittedScale = static_cast<double>(static_cast<long double>(widthLimit) / width);
    const double s = std::min(tall, wide);
    if (!(s > fittedScale)) return fitted;
    if (!enlarge && s > 1) return {width, height};
    return {RoundSide(static_cast<long double>(width) * s), RoundSide(static_cast<long double>(height) * s)};
}

TTargetSize OutputTargetSize(TOutputKind kind, std::int32_t width, std::int32_t height, double heightLimit,
                             double widthLimit, bool enlarge) {
    return kind == TOutputKind::Preview2x ? Preview2xTargetSize(width, height, heightLimit, widthLimit, enlarge)
                                          : FitTargetSize(width, height, heightLimit, widthLimit, enlarge);
}

}  // namespace galerie
