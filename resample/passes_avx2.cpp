// The passes with AVX2 and FMA: each instruction advances eight independent sums by one
// tap; a horizontal block's sixteen rows take two registers per channel. Same layout, the
// same exactness argument and the same checks as passes_avx512.cpp.
#include <immintrin.h>

#include "resample/fast_axis.h"
#include "resample/reference_passes.h"
#include "resample/vector_passes.h"

#define GALERIE_PASS_TARGET __attribute__((target("avx2,fma")))

namespace galerie {

namespace {

// Sixteen sums to bytes: round to nearest (ties to even) whatever the rounding mode; the
// saturating packs clamp to 0..255.
GALERIE_PASS_TARGET inline __m128i Bytes16(__m256 low, __m256 high) {
    constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m256i a = _mm256_cvttps_epi32(_mm256_round_ps(low, kNearest));
    const __m256i b = _mm256_cvttps_epi32(_mm256_round_ps(high, kNearest));
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Eight sums to bytes, in the low half of the result.
GALERIE_PASS_TARGET inline __m128i Bytes8(__m256 sum) { return Bytes16(sum, sum); }

GALERIE_PASS_TARGET inline __m256 Floats8(const std::uint8_t* bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes))));
}

// Sixteen bytes as floats into column[0..15].
GALERIE_PASS_TARGET inline void StoreFloats16(float* column, __m128i bytes) {
    _mm256_storeu_ps(column, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
    _mm256_storeu_ps(column + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
}

// The lanes where the check of TSumForm::Checked fails before a tap, 0 < |sum| < threshold,
// as all-ones lanes.
GALERIE_PASS_TARGET inline __m256 CheckFails(__m256 sum, __m256 threshold) {
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), sum);
    return _mm256_and_ps(_mm256_cmp_ps(magnitude, _mm256_setzero_ps(), _CMP_GT_OQ),
                         _mm256_cmp_ps(magnitude, threshold, _CMP_LT_OQ));
}

// G destination columns from first on, all sixteen rows (two registers), three channels
// each. Checked sums test every step and return the rows whose check failed, one bit each.
template <int G, bool Checked>
GALERIE_PASS_TARGET inline unsigned HorizontalColumns(const TFastAxis& axis, std::int32_t first, const float* tile,
                                                      std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.Length);
    const std::int32_t* index[G];
    const float* weight[G];
    const float* threshold[G];
    __m256 sum[G][6];
    __m256 failed[2] = {_mm256_setzero_ps(), _mm256_setzero_ps()};
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
        index[g] = axis.Index.data() + (first + g) * length;
        weight[g] = axis.Weight.data() + (first + g) * length;
        threshold[g] = axis.Threshold.data() + (first + g) * length;
#pragma GCC unroll 16
        for (int h = 0; h < 6; ++h) sum[g][h] = _mm256_setzero_ps();
    }
    for (std::size_t k = 0; k < length; ++k)
#pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
            const float* column = tile + static_cast<std::ptrdiff_t>(index[g][k]) * 48;
            const __m256 w = _mm256_set1_ps(weight[g][k]);
#pragma GCC unroll 16
            for (int h = 0; h < 6; ++h) {
                if constexpr (Checked)
                    failed[h % 2] = _mm256_or_ps(failed[h % 2], CheckFails(sum[g][h], _mm256_set1_ps(threshold[g][k])));
                sum[g][h] = _mm256_fmadd_ps(_mm256_loadu_ps(column + h * 8), w, sum[g][h]);
            }
        }
#pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
#pragma GCC unroll 16
        for (int c = 0; c < 3; ++c)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ((first + g) * 3 + c) * 16),
                             Bytes16(sum[g][2 * c], sum[g][2 * c + 1]));
    return static_cast<unsigned>(_mm256_movemask_ps(failed[0])) | static_cast<unsigned>(_mm256_movemask_ps(failed[1]))
                                                                      << 8;
}

// Destination row j: every byte of the row, eight sums to a register; the last few bytes,
// which no 8-byte load may reach past, in long double. Checked sums test every step; a
// stretch of the row where a check failed is redone in long double.
template <bool Checked>
GALERIE_PASS_TARGET void VerticalRow(const TTapList& list, TRowWalk work, const TVerticalAxis& axis, std::size_t j,
                                     std::int32_t bytes, std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.taps.Length);
    const float* weight = axis.taps.Weight.data() + j * length;
    const float* threshold = axis.taps.Threshold.data() + j * length;
    const std::uint8_t* const* rows = axis.rows.data() + j * length;
    std::int32_t b = 0;
    for (; b + 64 <= bytes; b += 64) {
        __m256 sum[8];
        __m256 failed = _mm256_setzero_ps();
#pragma GCC unroll 16
        for (int q = 0; q < 8; ++q) sum[q] = _mm256_setzero_ps();
        for (std::size_t k = 0; k < length; ++k) {
            const __m256 w = _mm256_set1_ps(weight[k]);
            const std::uint8_t* row = rows[k] + b;
#pragma GCC unroll 16
            for (int q = 0; q < 8; ++q) {
                if constexpr (Checked) failed = _mm256_or_ps(failed, CheckFails(sum[q], _mm256_set1_ps(threshold[k])));
                sum[q] = _mm256_fmadd_ps(Floats8(row + q * 8), w, sum[q]);
            }
        }
#pragma GCC unroll 16
        for (int q = 0; q < 8; q += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + q * 8), Bytes16(sum[q], sum[q + 1]));
        if (Checked && _mm256_movemask_ps(failed)) VerticalRowReference(list, work, out, b, b + 64);
    }
    for (; b + 8 <= bytes; b += 8) {
        __m256 sum = _mm256_setzero_ps();
        __m256 failed = _mm256_setzero_ps();
        for (std::size_t k = 0; k < length; ++k) {
            if constexpr (Checked) failed = _mm256_or_ps(failed, CheckFails(sum, _mm256_set1_ps(threshold[k])));
            sum = _mm256_fmadd_ps(Floats8(rows[k] + b), _mm256_set1_ps(weight[k]), sum);
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), Bytes8(sum));
        if (Checked && _mm256_movemask_ps(failed)) VerticalRowReference(list, work, out, b, b + 8);
    }
    VerticalRowReference(list, work, out, b, bytes);
}

constexpr int kColumnsPerCall = 2;

}  // namespace

}  // namespace galerie

#include "resample/vector_pass_walks.h"

namespace galerie {

void HorizontalPassAvx2(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work, int threads) {
    HorizontalVectorPass(source, lists, work, threads);
}

void RowFedBlockAvx2(const std::uint8_t* const rows[kBlockRows], int count, std::int32_t r0, std::int32_t inBytes,
                     float* tile, std::vector<TRowFedTarget>& targets) {
    RowFedBlockToTargets(rows, count, r0, inBytes, tile, targets);
}

void VerticalPassAvx2(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                      int threads) {
    VerticalVectorPass(work, dest, width, lists, threads);
}

}  // namespace galerie
