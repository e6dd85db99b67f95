// The passes with AVX-512: each instruction advances sixteen independent sums by one tap.
// The horizontal pass turns sixteen rows into a tile of columns (lanes = rows); the
// vertical pass runs along the bytes of the work rows (lanes = columns and channels).
// The taps of one sum are always taken in list order, each with one fused multiply-add,
// which fast_axis.cpp shows to equal the long double step for the lists marked Fused,
// and for those marked Checked as long as the check before each step passes.
#include <immintrin.h>

#include <algorithm>

#include "resample/fast_axis.h"
#include "resample/reference_passes.h"
#include "resample/vector_passes.h"

#define GALERIE_PASS_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx2,fma")))

namespace galerie {

namespace {

// The conversions below use the zero-masking forms with every lane selected. They give
// the same instructions as the plain forms, whose GCC 12 definitions pass an undefined
// register as the merge source and so draw -Wmaybe-uninitialized wherever they inline.
constexpr __mmask16 kAllLanes = 0xFFFF;

// Round to nearest (ties to even) whatever the rounding mode, then clamp to 0..255.
GALERIE_PASS_TARGET inline __m128i Bytes16(__m512 sum) {
    __m512i v = _mm512_maskz_cvt_roundps_epi32(kAllLanes, sum, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    v = _mm512_maskz_max_epi32(kAllLanes, v, _mm512_setzero_si512());
    return _mm512_maskz_cvtusepi32_epi8(kAllLanes, v);
}

GALERIE_PASS_TARGET inline __m512 Floats16(__m128i bytes) {
    return _mm512_maskz_cvtepi32_ps(kAllLanes, _mm512_maskz_cvtepu8_epi32(kAllLanes, bytes));
}

// Sixteen bytes as floats into column[0..15].
GALERIE_PASS_TARGET inline void StoreFloats16(float* column, __m128i bytes) {
    _mm512_storeu_ps(column, Floats16(bytes));
}

// The lanes where the check of TSumForm::Checked fails before a tap: 0 < |sum| < threshold.
GALERIE_PASS_TARGET inline __mmask16 CheckFails(__m512 sum, __m512 threshold) {
    const __m512 magnitude = _mm512_abs_ps(sum);
    const __mmask16 nonZero = _mm512_cmp_ps_mask(magnitude, _mm512_setzero_ps(), _CMP_GT_OQ);
    return _mm512_mask_cmp_ps_mask(nonZero, magnitude, threshold, _CMP_LT_OQ);
}

// G destination columns from first on, all sixteen rows, three channels each. Checked
// sums test every step and return the rows (lanes) whose check failed.
template <int G, bool Checked>
GALERIE_PASS_TARGET inline __mmask16 HorizontalColumns(const TFastAxis& axis, std::int32_t first, const float* tile,
                                                       std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.Length);
    const std::int32_t* index[G];
    const float* weight[G];
    const float* threshold[G];
    __m512 sum[G][3];
    __mmask16 failed = 0;
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
        index[g] = axis.Index.data() + (first + g) * length;
        weight[g] = axis.Weight.data() + (first + g) * length;
        threshold[g] = axis.Threshold.data() + (first + g) * length;
#pragma GCC unroll 16
        for (int c = 0; c < 3; ++c) sum[g][c] = _mm512_setzero_ps();
    }
    for (std::size_t k = 0; k < length; ++k)
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
            const float* column = tile + static_cast<std::ptrdiff_t>(index[g][k]) * 48;
            const __m512 w = _mm512_set1_ps(weight[g][k]);
#pragma GCC unroll 16
            for (int c = 0; c < 3; ++c) {
                if constexpr (Checked) failed |= CheckFails(sum[g][c], _mm512_set1_ps(threshold[g][k]));
                sum[g][c] = _mm512_fmadd_ps(_mm512_loadu_ps(column + c * 16), w, sum[g][c]);
            }
        }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 16
        for (int c = 0; c < 3; ++c)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ((first + g) * 3 + c) * 16), Bytes16(sum[g][c]));
    return failed;
}

// Destination row j: every byte of the row, sixteen sums to a register. Checked sums test
// every step; a stretch of the row where a check failed is redone in long double.
template <bool Checked>
GALERIE_PASS_TARGET void VerticalRow(const TTapList& list, TRowWalk work, const TVerticalAxis& axis, std::size_t j,
                                     std::int32_t bytes, std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.taps.Length);
    const float* weight = axis.taps.Weight.data() + j * length;
    const float* threshold = axis.taps.Threshold.data() + j * length;
    const std::uint8_t* const* rows = axis.rows.data() + j * length;
    std::int32_t b = 0;
    for (; b + 128 <= bytes; b += 128) {
        __m512 sum[8];
        __mmask16 failed = 0;
#pragma GCC unroll 16
        for (int q = 0; q < 8; ++q) sum[q] = _mm512_setzero_ps();
        for (std::size_t k = 0; k < length; ++k) {
            const __m512 w = _mm512_set1_ps(weight[k]);
            const std::uint8_t* row = rows[k] + b;
#pragma GCC unroll 16
            for (int q = 0; q < 8; ++q) {
                if constexpr (Checked) failed |= CheckFails(sum[q], _mm512_set1_ps(threshold[k]));
                sum[q] = _mm512_fmadd_ps(Floats16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + q * 16))), w,
                                         sum[q]);
            }
        }
#pragma GCC unroll 16
        for (int q = 0; q < 8; ++q) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + q * 16), Bytes16(sum[q]));
        if (Checked && failed) VerticalRowReference(list, work, out, b, b + 128);
    }
    for (; b < bytes; b += 16) {
        // Masked loads and stores never touch the bytes past the row's end.
        const int left = bytes - b;
        const __mmask16 mask = left >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << left) - 1u);
        __m512 sum = _mm512_setzero_ps();
        __mmask16 failed = 0;
        for (std::size_t k = 0; k < length; ++k) {
            if constexpr (Checked) failed |= CheckFails(sum, _mm512_set1_ps(threshold[k]));
            sum = _mm512_fmadd_ps(Floats16(_mm_maskz_loadu_epi8(mask, rows[k] + b)), _mm512_set1_ps(weight[k]), sum);
        }
        _mm_mask_storeu_epi8(out + b, mask, Bytes16(sum));
        if (Checked && (failed & mask)) VerticalRowReference(list, work, out, b, std::min(b + 16, bytes));
    }
}

constexpr int kColumnsPerCall = 4;

}  // namespace

}  // namespace galerie

#include "resample/vector_pass_walks.h"

namespace galerie {

void HorizontalPassAvx512(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads) {
    HorizontalVectorPass(source, lists, work, threads);
}

void RowFedBlockAvx512(const std::uint8_t* const rows[kBlockRows], int count, std::int32_t r0, std::int32_t inBytes,
                       float* tile, std::vector<TRowFedTarget>& targets) {
    RowFedBlockToTargets(rows, count, r0, inBytes, tile, targets);
}

void VerticalPassAvx512(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                        int threads) {
    VerticalVectorPass(work, dest, width, lists, threads);
}

}  // namespace galerie
