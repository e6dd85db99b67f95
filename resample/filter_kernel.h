// Filter kernels: pure functions from one 32-bit float to one 32-bit float, 0 outside
// their support. Every intermediate value is formed in long double and rounded to float
// only where a float is stored; those stores decide the last bit of the weights.
#pragma once

namespace galerie {

using TFilterKernel = float (*)(float);

float NormalisedSinc(float x);
float Lanczos3Kernel(float x);   // support 3

float BoxKernel(float x);        // support 0.5
float TriangleKernel(float x);   // support 1
float HermiteKernel(float x);    // support 1
float BellKernel(float x);       // support 1.5
float BSplineKernel(float x);    // support 2
float MitchellKernel(float x);   // support 2

}  // namespace galerie
