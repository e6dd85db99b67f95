/*
 * Asks the CPU for its vector features, the widest set first, and gives the level found a
 * printable name.
 */
#include "resample/simd_level.h"

namespace galerie {

TSimdLevel DetectSimdLevel() {
    __builtin_cpu_init();
    // One of the three missing is enough to fall through to the AVX2 test.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return TSimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return TSimdLevel::Avx2;
    return TSimdLevel::Scalar;
}

const char* SimdLevelName(TSimdLevel level) {
    switch (level) {
        case TSimdLevel::Avx512: return "AVX-512";
        case TSimdLevel::Avx2: return "AVX2";
        case TSimdLevel::Scalar: break;
    }
    return "scalar";
}

}  // namespace galerie
