#include "gallery/fit_size.h"

#include <cmath>

#include "platform/errors.h"

namespace galerie {

namespace {

// Sides beyond this cannot be a bitmap side; kept finite so the conversion is defined.
constexpr long double kSideCeiling = 4.0e9L;

std::int64_t RoundSide(long double side) {
    if (std::isnan(side)) throw EMathError(kInvalidOperation);
    if (side > kSideCeiling || side < -kSideCeiling) throw EMathError("Floating point overflow");
    return static_cast<std::int64_t>(std::nearbyintl(side));  // default mode: ties to even
}

}  // namespace

TTargetSize FitTargetSize(std::int32_t width, std::int32_t height, double heightLimit, double widthLimit,
                          bool enlarge) {
    if (width < 1 || height < 1) throw EMathError(kDivisionByZero);
    const double s = height > width ? static_cast<double>(static_cast<long double>(heightLimit) / height)
                                    : static_cast<double>(static_cast<long double>(widthLimit) / width);
    if (!enlarge && s > 1) return {width, height};
    return {RoundSide(static_cast<long double>(width) * s), RoundSide(static_cast<long double>(height) * s)};
}

}  // namespace galerie
