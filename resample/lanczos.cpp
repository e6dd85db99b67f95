// NormalisedSinc and Lanczos3Kernel, the kernel of every preview and display image.
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "resample/kernels.h"

namespace galerie {

namespace {

// sin(y) / y in double for 2^-20 <= |y| <= 10, which covers every argument that
// Lanczos3Kernel passes, with a relative error far below 2^-45. y - k pi is formed with
// pi in three parts (32 + 32 + 53 bits): both products by k <= 3 are exact and so is the
// first difference (the operands lie within a factor of two), so the remainder keeps its
// relative precision even right next to a multiple of pi. The sine of the remainder
// (|r| <= pi/2) is its Taylor series to r^21, whose truncation error is below 2^-59. The
// series is summed in pairs of terms and then pairs of pairs (Estrin's scheme) rather
// than term by term: a short chain of dependent operations instead of a long one. The
// terms fall off fast and the sum stays above 0.6, so the rounding of its two dozen
// operations adds about as little as summing term by term did, well under 2^-47.
constexpr double kPi1 = 0x1.921fb544p+1;
constexpr double kPi2 = 0x1.0b4611a6p-33;
constexpr double kPi3 = 0x1.3198a2e037073p-68;
// The series' terms four to a line, as they are read.
// clang-format off
constexpr double kSinSeries[] = {  // (-1)^n / (2n + 1)!, n = 0 to 10
    1.0,          -1.0 / 6.0,       1.0 / 120.0,          -1.0 / 5040.0,
    1.0 / 362880.0, -1.0 / 39916800.0, 1.0 / 6227020800.0, -1.0 / 1307674368000.0,
    1.0 / 355687428096000.0, -1.0 / 121645100408832000.0, 1.0 / 51090942171709440000.0,
};
// clang-format on

// sin(r) / r = sum over n of kSinSeries[n] * u^n with u = r^2.
double SineSeries(double u) {
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double u8 = u4 * u4;
    const auto pair = [u](int n) { return kSinSeries[n] + kSinSeries[n + 1] * u; };
    const double low = (pair(0) + pair(2) * u2) + (pair(4) + pair(6) * u2) * u4;
    const double high = pair(8) + kSinSeries[10] * u2;
    return low + high * u8;
}

double SincEstimate(double magnitude) {
    const int k = static_cast<int>(magnitude * std::numbers::inv_pi + 0.5);
    const double r = ((magnitude - k * kPi1) - k * kPi2) - k * kPi3;
    const double sine = r * SineSeries(r * r);  // sin(magnitude) = (-1)^k sin(r)
    return (k % 2 == 0 ? sine : -sine) / magnitude;
}

// The neighbour of a normal, non-zero float in the given direction.
float NextFloat(float value, bool up) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return std::bit_cast<float>((value > 0) == up ? bits + 1 : bits - 1);
}

// sin(y) / y without the long double sine, when the estimate decides the float result.
// The long double result lies within a few units of its 64-bit last place of the exact
// quotient, the estimate within 2^-45 of it; both round to the same float unless the
// quotient lies that close to a midpoint between two floats. Estimates within 2^-40 of a
// midpoint are refused, and the caller takes the long double road. This spares the slow
// long double sine for nearly every argument.
bool SincFromEstimate(float y, float& result) {
    const double magnitude = std::fabs(static_cast<double>(y));
    if (!(magnitude >= 0x1p-20 && magnitude <= 10.0)) return false;
    const double quotient = SincEstimate(magnitude);
    const float nearest = static_cast<float>(quotient);
    if (!std::isnormal(nearest)) return false;
    const float neighbour = NextFloat(nearest, quotient > nearest);
    const double midpoint = (static_cast<double>(nearest) + neighbour) / 2;  // exact in double
    if (std::fabs(quotient - midpoint) <= 0x1p-40 * std::fabs(quotient)) return false;
    result = nearest;
    return true;
}

}  // namespace

float SincOfStoredProduct(float y) { return static_cast<float>(std::sin(static_cast<long double>(y)) / y); }

float NormalisedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    // y is stored as a float, and the sine is taken of that float value: at whole
    // arguments this leaves a tiny non-zero result, which callers keep as a tap.
    const float y = static_cast<float>(std::numbers::pi_v<long double> * x);
    float result;
    if (SincFromEstimate(y, result)) return result;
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
