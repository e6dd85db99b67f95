// Filter kernels: pure functions from one 32-bit float to one 32-bit float, 0 outside
// their support. Every intermediate value is formed in long double and rounded to float
// only where a float is stored; those stores decide the last bit of the weights.
#pragma once

#include <array>

namespace galerie {

using TFilterKernel = float (*)(float);

float NormalisedSinc(float x);
float Lanczos3Kernel(float x);  // support 3; the gallery's kernel

// The catalogue's further kernels. The gallery uses none of them; they are kept as the
// resampler's offer to any caller and are tested like Lanczos3Kernel.
float BoxKernel(float x);       // support 0.5
float TriangleKernel(float x);  // support 1
float HermiteKernel(float x);   // support 1
float BellKernel(float x);      // support 1.5
float BSplineKernel(float x);   // support 2
float MitchellKernel(float x);  // support 2

// The last step of NormalisedSinc as written: the long double sine of the float y,
// divided by y, stored as a float. NormalisedSinc reaches the same float through the
// double sine where that is provably safe; tests compare the two.
float SincOfStoredProduct(float y);

// A kernel with its display name and the support to pass to ResampleBitmap with it.
struct TNamedFilter {
    const char* Name;
    TFilterKernel Kernel;
    float Support;
};

// The named filters, in a fixed order. A new filter is one new row in kernels.cpp. No
// operation of the gallery looks a filter up here; the table is the offer to other callers.
extern const std::array<TNamedFilter, 7> FilterCatalogue;

}  // namespace galerie
