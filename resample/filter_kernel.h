// Filter kernels: pure functions from one 32-bit float to one 32-bit float, 0 outside
// their support.
#pragma once

namespace galerie {

using TFilterKernel = float (*)(float);

float NormalisedSinc(float x);
float Lanczos3Kernel(float x);

}  // namespace galerie
