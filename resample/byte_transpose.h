// Transposes of 16 x 16 bytes with SSE2, which every x86-64 has; the vector passes use
// them to turn 16 bitmap rows into 16-lane columns and back.
#pragma once

#include <emmintrin.h>

namespace galerie {

// a[r] holds bytes (r, 0..15); afterwards a[c] holds bytes (0..15, c). Each round
// interleaves register i with register i + 8, which rotates the 8-bit address
// (register, byte) left by one bit; four rounds swap its halves.
inline void Transpose16x16(__m128i a[16]) {
#pragma GCC unroll 4
    for (int round = 0; round < 4; ++round) {
        __m128i t[16];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            t[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]);
            t[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
        }
#pragma GCC unroll 16
        for (int i = 0; i < 16; ++i) a[i] = t[i];
    }
}

}  // namespace galerie
