// Which vector instructions the fast passes use, chosen once from what the CPU offers.
#pragma once

namespace galerie {

enum class TSimdLevel {
    Scalar,  // the long double passes
    Avx2,    // AVX2 with FMA, 8 sums per instruction
    Avx512,  // AVX-512 F, BW and VL, 16 sums per instruction
};

// The best level this CPU runs.
TSimdLevel DetectSimdLevel();

const char* SimdLevelName(TSimdLevel level);

}  // namespace galerie
