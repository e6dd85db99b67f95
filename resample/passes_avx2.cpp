// The passes with AVX2 and FMA: each instruction advances eight independent sums by one
// tap; a horizontal block's sixteen rows take two registers per channel. Same layout and
// same exactness argument as passes_avx512.cpp.
#include <immintrin.h>

#include <memory>

#include "resample/byte_transpose.h"
#include "resample/fast_axis.h"
#include "resample/pass_blocks.h"
#include "resample/simd_passes.h"

#define GALERIE_TARGET_AVX2 __attribute__((target("avx2,fma")))

namespace galerie {

namespace {

// Sixteen sums to bytes: round to nearest (ties to even) whatever the rounding mode; the
// saturating packs clamp to 0..255.
GALERIE_TARGET_AVX2 inline __m128i Bytes16(__m256 low, __m256 high) {
    constexpr int kNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m256i a = _mm256_cvttps_epi32(_mm256_round_ps(low, kNearest));
    const __m256i b = _mm256_cvttps_epi32(_mm256_round_ps(high, kNearest));
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
    return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Eight sums to bytes, in the low half of the result.
GALERIE_TARGET_AVX2 inline __m128i Bytes8(__m256 sum) { return Bytes16(sum, sum); }

GALERIE_TARGET_AVX2 inline __m256 Floats8(const std::uint8_t* bytes) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes))));
}

GALERIE_TARGET_AVX2 void LoadTile(const std::uint8_t* const rows[kBlockRows], std::int32_t bytes, float* tile) {
    std::int32_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i a[16];
        #pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) a[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + b));
        Transpose16x16(a);
        #pragma GCC unroll 16
        for (int q = 0; q < 16; ++q) {
            float* column = tile + static_cast<std::ptrdiff_t>(b + q) * 16;
            _mm256_storeu_ps(column, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(a[q])));
            _mm256_storeu_ps(column + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(a[q], 8))));
        }
    }
    for (; b < bytes; ++b)
        #pragma GCC unroll 16
        for (int r = 0; r < 16; ++r) tile[static_cast<std::ptrdiff_t>(b) * 16 + r] = rows[r][b];
}

GALERIE_TARGET_AVX2 void StoreTile(const std::uint8_t* out, std::int32_t bytes, std::uint8_t* const rows[kBlockRows],
                                   int count) {
    std::int32_t b = 0;
    for (; b + 16 <= bytes; b += 16) {
        __m128i a[16];
        #pragma GCC unroll 16
        for (int q = 0; q < 16; ++q)
            a[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + static_cast<std::ptrdiff_t>(b + q) * 16));
        Transpose16x16(a);
        for (int r = 0; r < count; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(rows[r] + b), a[r]);
    }
    for (; b < bytes; ++b)
        for (int r = 0; r < count; ++r) rows[r][b] = out[static_cast<std::ptrdiff_t>(b) * 16 + r];
}

template <int G>
GALERIE_TARGET_AVX2 inline void HorizontalColumns(const TFastAxis& axis, std::int32_t first, const float* tile,
                                                   std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.Length);
    const std::int32_t* index[G];
    const float* weight[G];
    __m256 sum[G][6];
    #pragma GCC unroll 16
    for (int g = 0; g < G; ++g) {
        index[g] = axis.Index.data() + (first + g) * length;
        weight[g] = axis.Weight.data() + (first + g) * length;
        #pragma GCC unroll 16
        for (int h = 0; h < 6; ++h) sum[g][h] = _mm256_setzero_ps();
    }
    for (std::size_t k = 0; k < length; ++k)
        #pragma GCC unroll 16
        for (int g = 0; g < G; ++g) {
            const float* column = tile + static_cast<std::ptrdiff_t>(index[g][k]) * 48;
            const __m256 w = _mm256_set1_ps(weight[g][k]);
            #pragma GCC unroll 16
            for (int h = 0; h < 6; ++h) sum[g][h] = _mm256_fmadd_ps(_mm256_loadu_ps(column + h * 8), w, sum[g][h]);
        }
    #pragma GCC unroll 16
    for (int g = 0; g < G; ++g)
        #pragma GCC unroll 16
        for (int c = 0; c < 3; ++c)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ((first + g) * 3 + c) * 16),
                             Bytes16(sum[g][2 * c], sum[g][2 * c + 1]));
}

// Takes blocks of sixteen source rows from blocks until none is left: each goes through
// the float tile into the byte tile and from there into its rows of work.
GALERIE_TARGET_AVX2 void HorizontalBlocks(const TRgbBitmap& source, const std::vector<TTapList>& lists,
                                          const TFastAxis& axis, TRgbBitmap& work, TPartQueue& blocks) {
    const std::int32_t width = work.Width();
    const std::int32_t inBytes = source.Width() * 3;  // both fit the tiles, so no overflow
    const std::int32_t outBytes = width * 3;
    const auto tile = std::make_unique_for_overwrite<float[]>(static_cast<std::size_t>(inBytes) * kBlockRows);
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(outBytes) * kBlockRows);
    for (std::int32_t block; blocks.Take(block);) {
        const std::int32_t r0 = block * kBlockRows;
        const std::uint8_t* in[kBlockRows];
        const int count = BlockRows(source, r0, in);
        LoadTile(in, inBytes, tile.get());
        std::int32_t i = 0;
        for (; i + 2 <= width; i += 2) HorizontalColumns<2>(axis, i, tile.get(), out.get());
        for (; i < width; ++i) HorizontalColumns<1>(axis, i, tile.get(), out.get());
        for (i = 0; i < width; ++i)
            if (!axis.Fused[static_cast<std::size_t>(i)])
                HorizontalColumnReference(lists[static_cast<std::size_t>(i)], in, count, i, out.get());
        std::uint8_t* rows[kBlockRows];
        for (int r = 0; r < count; ++r) rows[r] = work.ScanLine(r0 + r);
        StoreTile(out.get(), outBytes, rows, count);
    }
}

// Destination row j: every byte of the row, eight sums to a register; the last few bytes,
// which no 8-byte load may reach past, in long double.
GALERIE_TARGET_AVX2 void VerticalRow(const TTapList& list, TRowWalk work, const TVerticalAxis& axis, std::size_t j,
                                     std::int32_t bytes, std::uint8_t* out) {
    const std::size_t length = static_cast<std::size_t>(axis.taps.Length);
    const float* weight = axis.taps.Weight.data() + j * length;
    const std::uint8_t* const* rows = axis.rows.data() + j * length;
    std::int32_t b = 0;
    for (; b + 64 <= bytes; b += 64) {
        __m256 sum[8];
        #pragma GCC unroll 16
        for (int q = 0; q < 8; ++q) sum[q] = _mm256_setzero_ps();
        for (std::size_t k = 0; k < length; ++k) {
            const __m256 w = _mm256_set1_ps(weight[k]);
            const std::uint8_t* row = rows[k] + b;
            #pragma GCC unroll 16
            for (int q = 0; q < 8; ++q) sum[q] = _mm256_fmadd_ps(Floats8(row + q * 8), w, sum[q]);
        }
        #pragma GCC unroll 16
        for (int q = 0; q < 8; q += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b + q * 8), Bytes16(sum[q], sum[q + 1]));
    }
    for (; b + 8 <= bytes; b += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (std::size_t k = 0; k < length; ++k)
            sum = _mm256_fmadd_ps(Floats8(rows[k] + b), _mm256_set1_ps(weight[k]), sum);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + b), Bytes8(sum));
    }
    VerticalRowReference(list, work, out, b, bytes);
}

GALERIE_TARGET_AVX2 void VerticalRows(TRowWalk work, TRowWalk dest, std::int32_t width,
                                      const std::vector<TTapList>& lists, const TVerticalAxis& axis,
                                      TPartQueue& parts) {
    const std::int32_t bytes = width * 3;
    const auto height = static_cast<std::int32_t>(lists.size());
    for (std::int32_t part; parts.Take(part);) {
        const std::int32_t last = std::min(height, (part + 1) * kVerticalPartRows);
        for (std::int32_t j = part * kVerticalPartRows; j < last; ++j) {
            std::uint8_t* out = dest.Row0 + static_cast<std::ptrdiff_t>(j) * dest.Step;
            const auto row = static_cast<std::size_t>(j);
            if (axis.taps.Fused[row])
                VerticalRow(lists[row], work, axis, row, bytes, out);
            else
                VerticalRowReference(lists[row], work, out, 0, bytes);
        }
    }
}

}  // namespace

void HorizontalPassAvx2(const TRgbBitmap& source, const std::vector<TTapList>& lists, TRgbBitmap& work,
                        int threads) {
    if (!TilesFit(source.Width(), work.Width())) {
        HorizontalPassScalar(source, lists, work, threads);
        return;
    }
    const TFastAxis axis = MakeFastAxis(lists);
    ForEachPart(BlockCount(source.Height()), threads,
                [&](TPartQueue& blocks) { HorizontalBlocks(source, lists, axis, work, blocks); });
}

void VerticalPassAvx2(TRowWalk work, TRowWalk dest, std::int32_t width, const std::vector<TTapList>& lists,
                      int threads) {
    const TVerticalAxis axis = MakeVerticalAxis(lists, work);
    ForEachPart(VerticalPartCount(lists), threads,
                [&](TPartQueue& parts) { VerticalRows(work, dest, width, lists, axis, parts); });
}

}  // namespace galerie
