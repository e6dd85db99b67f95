// The catalogue's further kernels, and the catalogue. Each expression runs left to right
// in long double; the explicit float casts are the stores that fix the results' last bits.
#include <cmath>

#include "resample/kernels.h"

namespace galerie {

namespace {

constexpr long double kTwoThirds = 2.0L / 3.0L;
constexpr long double kOneSixth = 1.0L / 6.0L;
constexpr long double kSixteenThirds = 16.0L / 3.0L;
constexpr long double kMinusSevenThirds = -7.0L / 3.0L;
constexpr long double kThirtyTwoThirds = 32.0L / 3.0L;

using Ld = long double;

}  // namespace

float BoxKernel(float x) {
    // Half-open on purpose: a centre half-way between two pixels takes the lower one.
    return (x > -0.5f && x <= 0.5f) ? 1.0f : 0.0f;
}

float TriangleKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) return static_cast<float>(1.0L - a);
    return 0.0f;
}

float HermiteKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) return static_cast<float>((Ld{a} * a) * (2.0L * a - 3.0L) + 1.0L);
    return 0.0f;
}

float BellKernel(float x) {
    const float a = std::fabs(x);
    if (a < 0.5f) return static_cast<float>(0.75L - Ld{a} * a);
    if (a < 1.5f) {
        const float u = static_cast<float>(Ld{a} - 1.5L);
        return static_cast<float>(Ld{u} * u * 0.5L);
    }
    return 0.0f;
}

float BSplineKernel(float x) {
    const float a = std::fabs(x);
    if (a < 1.0f) {
        const float a2 = static_cast<float>(Ld{a} * a);
        return static_cast<float>(0.5L * a2 * a - a2 + kTwoThirds);
    }
    if (a < 2.0f) {
        const float u = static_cast<float>(2.0L - a);
        return static_cast<float>(Ld{u} * u * kOneSixth * u);
    }
    return 0.0f;
}

float MitchellKernel(float x) {
    const float a = std::fabs(x);
    const float a2 = static_cast<float>(Ld{a} * a);
    if (a < 1.0f) {
        const float p = static_cast<float>(Ld{a} * a2 * 7.0L + (-12.0L) * a2 + kSixteenThirds);
        return static_cast<float>(Ld{p} / 6.0L);
    }
    if (a < 2.0f) {
        const float p =
            static_cast<float>(Ld{a} * a2 * kMinusSevenThirds + 12.0L * a2 + (-20.0L) * a + kThirtyTwoThirds);
        return static_cast<float>(Ld{p} / 6.0L);
    }
    return 0.0f;
}

const std::array<TNamedFilter, 7> FilterCatalogue{{
    {"Box", BoxKernel, 0.5f},
    {"Triangle", TriangleKernel, 1.0f},
    {"Hermite", HermiteKernel, 1.0f},
    {"Bell", BellKernel, 1.5f},
    {"B-Spline", BSplineKernel, 2.0f},
    {"Lanczos3", Lanczos3Kernel, 3.0f},
    {"Mitchell", MitchellKernel, 2.0f},
}};

}  // namespace galerie
