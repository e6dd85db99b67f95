#include <cmath>
#include <numbers>

#include "resample/filter_kernel.h"
#include "resample/sinc_reference.h"

namespace galerie {

namespace {

// sin(y) / y from the double sine, when that decides the float result. The long double
// result differs from the exact quotient by a few units of its 64-bit last place, the
// double one by a few of its 53-bit last place; both round to the same float unless the
// quotient lies within those errors of a midpoint between two floats. Estimates within
// 2^-40 (far more than both errors) of a midpoint are refused, and the caller takes the
// long double road. This spares the slow long double sine for nearly every argument.
bool SincFromDouble(float y, float& result) {
    const double magnitude = std::fabs(static_cast<double>(y));
    if (!(magnitude >= 0x1p-20 && magnitude <= 0x1p20)) return false;
    const double quotient = std::sin(static_cast<double>(y)) / y;
    const float nearest = static_cast<float>(quotient);
    if (!std::isnormal(nearest)) return false;
    const float neighbour =
        std::nextafter(nearest, quotient > nearest ? HUGE_VALF : -HUGE_VALF);
    const double midpoint = (static_cast<double>(nearest) + neighbour) / 2;  // exact in double
    if (std::fabs(quotient - midpoint) <= 0x1p-40 * std::fabs(quotient)) return false;
    result = nearest;
    return true;
}

}  // namespace

float SincOfStoredProduct(float y) {
    return static_cast<float>(std::sin(static_cast<long double>(y)) / y);
}

float NormalisedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    // y is stored as a float, and the sine is taken of that float value: at whole
    // arguments this leaves a tiny non-zero result, which callers keep as a tap.
    const float y = static_cast<float>(std::numbers::pi_v<long double> * x);
    float result;
    if (SincFromDouble(y, result)) return result;
    return SincOfStoredProduct(y);
}

float Lanczos3Kernel(float x) {
    const float a = std::fabs(x);
    if (a >= 3.0f) return 0.0f;
    const float p = NormalisedSinc(a);
    const float q = NormalisedSinc(static_cast<float>(static_cast<long double>(a) / 3.0L));
    return static_cast<float>(static_cast<long double>(q) * p);
}

}  // namespace galerie
