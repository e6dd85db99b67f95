#include <cmath>
#include <numbers>

#include "resample/filter_kernel.h"

namespace galerie {

float NormalisedSinc(float x) {
    if (x == 0.0f) return 1.0f;
    // y is stored as a float, and the sine is taken of that float value: at whole
    // arguments this leaves a tiny non-zero result, which callers keep as a tap.
    const float y = static_cast<float>(std::numbers::pi_v<long double> * x);
    return static_cast<float>(std::sin(static_cast<long double>(y)) / y);
}

float Lanczos3Kernel(float x) {
    const float a = std::fabs(x);
    if (a >= 3.0f) return 0.0f;
    const float p = NormalisedSinc(a);
    const float q = NormalisedSinc(static_cast<float>(static_cast<long double>(a) / 3.0L));
    return static_cast<float>(static_cast<long double>(q) * p);
}

}  // namespace galerie
