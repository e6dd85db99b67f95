#include "platform/matrix_shaper_rows_avx512.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics fill the lanes they leave undefined from a variable set from
// itself (_mm512_undefined_epi32 and its kin), which -Wmaybe-uninitialized reports at every
// use; the lanes are never read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#endif

// Why this gives the portable form's bytes (and so the library's).
//
// For output k the library computes l = (M[k][0]*S_R[r] + M[k][1]*S_G[g] + M[k][2]*S_B[b] +
// C[k]) >> 14 in 32-bit integers and looks up O_k[min(max(l, 0), 16384)].
// - The input curves S (at most 32767 here) are looked up from 16-bit tables by word
//   permutes, exactly.
// - VPMADDWD multiplies 16-bit pairs into exact 32-bit products and adds a pair, which
//   cannot wrap with S in [0, 32767] and M in [-32768, 32767]; the remaining sums are the
//   portable form's, made only where none of them leaves 32 bits (its check).
// - The clamp is taken after packing to 16 bits with signed saturation, which keeps every
//   value below 0 below 0 and every value above 16384 above it.
// - O_k never falls here, so O_k[l] = O_k[0] + the number of thresholds t <= l, where
//   t_j is the first step whose byte reaches O_k[0] + j. That count is a branch-free binary
//   search over 256 sorted thresholds (the unused ones 0xFFFF, above every l): at each of
//   eight levels the threshold to compare with is a word permute of that level's table.
// The tests compare this form with the library over all 2^24 colours.

namespace galerie {

namespace {

constexpr int kSteps = 16385;  // the output curve's steps, 0 to 1.0 in 1.14

}  // namespace

struct TMatrixShaperWideRows::TTables {
    // By the pixel's byte (blue, green, red): its input curve.
    alignas(64) std::uint16_t curves[3][256];
    // By output byte: the search's thresholds, level d's 2^d of them first in tree[.][d].
    alignas(64) std::uint16_t tree[3][8][128];
    // Byte positions that gather one channel of 32 pixels into the low bytes of 32 words.
    alignas(64) std::uint8_t channel[3][64];
    // Byte positions that put 3 x 32 output bytes back into pixel order, in two stores.
    alignas(64) std::uint8_t interleave[2][64];
    // By output byte: the matrix entries for blue and green as one pair of words, for red
    // (paired with a zero word), the constant, and the output byte at step 0.
    std::int32_t blueGreen[3], red[3], constant[3];
    std::uint16_t base[3];
};

TMatrixShaperWideRows::TMatrixShaperWideRows(std::unique_ptr<const TTables> tables) : tables_(std::move(tables)) {}
TMatrixShaperWideRows::~TMatrixShaperWideRows() = default;

#if defined(__x86_64__)

namespace {

#define GALERIE_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

bool MachineHasVbmi() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

// Fills the thresholds of one output curve; false where the curve falls somewhere.
bool FillTree(const std::array<std::uint8_t, kSteps>& bytes, std::uint16_t (&tree)[8][128], std::uint16_t& base) {
    for (int l = 1; l < kSteps; ++l)
        if (bytes[l] < bytes[l - 1]) return false;
    base = bytes[0];
    std::uint16_t thresholds[256];
    int next = 0;  // thresholds[j] is the first step whose byte reaches base + j + 1
    for (int l = 0; l < kSteps; ++l)
        while (next < 255 && bytes[l] >= base + next + 1) thresholds[next++] = static_cast<std::uint16_t>(l);
    for (; next < 256; ++next) thresholds[next] = 0xFFFF;
    // At level d the search has counted a multiple of 2s (s = 128 >> d) and compares with
    // the threshold s further on.
    for (int d = 0; d < 8; ++d) {
        const int s = 128 >> d;
        for (int i = 0; i < 128; ++i) tree[d][i] = i < (256 >> (8 - d)) ? thresholds[i * 2 * s + s - 1] : 0xFFFF;
    }
    return true;
}

GALERIE_AVX512_VBMI inline __m512i Load(const void* p) { return _mm512_load_si512(p); }

// The words of a 256-entry table at the 32 indices (0..255) in v's words.
GALERIE_AVX512_VBMI inline __m512i Lookup256(const std::uint16_t* table, __m512i v) {
    const __m512i r0 = _mm512_permutex2var_epi16(Load(table), v, Load(table + 32));
    const __m512i r1 = _mm512_permutex2var_epi16(Load(table + 64), v, Load(table + 96));
    const __m512i r2 = _mm512_permutex2var_epi16(Load(table + 128), v, Load(table + 160));
    const __m512i r3 = _mm512_permutex2var_epi16(Load(table + 192), v, Load(table + 224));
    const __mmask32 bit6 = _mm512_test_epi16_mask(v, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(v, _mm512_set1_epi16(128));
    return _mm512_mask_blend_epi16(bit7, _mm512_mask_blend_epi16(bit6, r0, r1), _mm512_mask_blend_epi16(bit6, r2, r3));
}

// The 1.14 sums of 32 pixels at p, clamped to 0..16384, for the three output bytes.
GALERIE_AVX512_VBMI inline void Sums(const TMatrixShaperWideRows::TTables& t, const std::uint8_t* p, __m512i* l) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i first = _mm512_loadu_si512(p);
    const __m512i second = _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64)));
    __m512i curve[3];
#pragma GCC unroll 3
    for (int q = 0; q < 3; ++q) {
        const __m512i bytes = _mm512_maskz_permutex2var_epi8(0x5555555555555555ULL, first, Load(t.channel[q]), second);
        curve[q] = Lookup256(t.curves[q], bytes);
    }
    // Words interleaved within each 128 bits, and packed back the same way below.
    const __m512i blueGreenLow = _mm512_unpacklo_epi16(curve[0], curve[1]);
    const __m512i blueGreenHigh = _mm512_unpackhi_epi16(curve[0], curve[1]);
    const __m512i redLow = _mm512_unpacklo_epi16(curve[2], zero);
    const __m512i redHigh = _mm512_unpackhi_epi16(curve[2], zero);
#pragma GCC unroll 3
    for (int q = 0; q < 3; ++q) {
        const __m512i blueGreen = _mm512_set1_epi32(t.blueGreen[q]);
        const __m512i red = _mm512_set1_epi32(t.red[q]);
        const __m512i constant = _mm512_set1_epi32(t.constant[q]);
        const __m512i low = _mm512_srai_epi32(
            _mm512_add_epi32(
                _mm512_add_epi32(_mm512_madd_epi16(blueGreenLow, blueGreen), _mm512_madd_epi16(redLow, red)), constant),
            14);
        const __m512i high = _mm512_srai_epi32(
            _mm512_add_epi32(
                _mm512_add_epi32(_mm512_madd_epi16(blueGreenHigh, blueGreen), _mm512_madd_epi16(redHigh, red)),
                constant),
            14);
        l[q] = _mm512_min_epi16(_mm512_max_epi16(_mm512_packs_epi32(low, high), zero), _mm512_set1_epi16(16384));
    }
}

// Replaces each of the n vectors of clamped sums by its output bytes (in words). The n
// searches go level by level together: each level waits on the one before, and several
// searches keep the machine busy meanwhile.
template <int N>
GALERIE_AVX512_VBMI inline void Search(const TMatrixShaperWideRows::TTables& t, __m512i* l) {
    __m512i count[N];
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i)
        count[i] = _mm512_maskz_mov_epi16(_mm512_cmpge_epu16_mask(l[i], _mm512_set1_epi16(t.tree[i % 3][0][0])),
                                          _mm512_set1_epi16(128));
#pragma GCC unroll 8
    for (int d = 1; d <= 5; ++d) {
#pragma GCC unroll 16
        for (int i = 0; i < N; ++i) {
            const __m512i threshold =
                _mm512_permutexvar_epi16(_mm512_srli_epi16(count[i], 8 - d), Load(t.tree[i % 3][d]));
            count[i] = _mm512_mask_add_epi16(count[i], _mm512_cmpge_epu16_mask(l[i], threshold), count[i],
                                             _mm512_set1_epi16(static_cast<short>(128 >> d)));
        }
    }
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        const std::uint16_t* level = t.tree[i % 3][6];
        const __m512i threshold =
            _mm512_permutex2var_epi16(Load(level), _mm512_srli_epi16(count[i], 2), Load(level + 32));
        count[i] =
            _mm512_mask_add_epi16(count[i], _mm512_cmpge_epu16_mask(l[i], threshold), count[i], _mm512_set1_epi16(2));
    }
#pragma GCC unroll 16
    for (int i = 0; i < N; ++i) {
        const std::uint16_t* level = t.tree[i % 3][7];
        const __m512i index = _mm512_srli_epi16(count[i], 1);
        const __m512i low = _mm512_permutex2var_epi16(Load(level), index, Load(level + 32));
        const __m512i high = _mm512_permutex2var_epi16(Load(level + 64), index, Load(level + 96));
        const __m512i threshold =
            _mm512_mask_blend_epi16(_mm512_test_epi16_mask(index, _mm512_set1_epi16(64)), low, high);
        count[i] =
            _mm512_mask_add_epi16(count[i], _mm512_cmpge_epu16_mask(l[i], threshold), count[i], _mm512_set1_epi16(1));
        l[i] = _mm512_add_epi16(count[i], _mm512_set1_epi16(static_cast<short>(t.base[i % 3])));
    }
}

// Writes the output bytes of 32 pixels (blue, green, red words) back in pixel order.
GALERIE_AVX512_VBMI inline void Store(const TMatrixShaperWideRows::TTables& t, std::uint8_t* p, const __m512i* out) {
    const __m512i blueGreen =
        _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(out[0])), _mm512_cvtepi16_epi8(out[1]), 1);
    const __m512i red = _mm512_castsi256_si512(_mm512_cvtepi16_epi8(out[2]));
    _mm512_storeu_si512(p, _mm512_permutex2var_epi8(blueGreen, Load(t.interleave[0]), red));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 64),
                        _mm512_castsi512_si256(_mm512_permutex2var_epi8(blueGreen, Load(t.interleave[1]), red)));
}

// Groups of G x 32 pixels from x on; returns where it stopped.
template <int G>
GALERIE_AVX512_VBMI std::int32_t ConvertGroups(const TMatrixShaperWideRows::TTables& t, std::uint8_t* bgr,
                                               std::int32_t x, std::int32_t width) {
    for (; x + G * 32 <= width; x += G * 32) {
        std::uint8_t* p = bgr + std::ptrdiff_t{x} * 3;
        __m512i l[G * 3];
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) Sums(t, p + g * 96, l + g * 3);
        Search<G * 3>(t, l);
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) Store(t, p + g * 96, l + g * 3);
    }
    return x;
}

// Three groups of 32 pixels at a time keep nine searches going; the end of the row goes by
// two and by one.
GALERIE_AVX512_VBMI std::int32_t ConvertWholeGroups(const TMatrixShaperWideRows::TTables& t, std::uint8_t* bgr,
                                                    std::int32_t width) {
    std::int32_t x = ConvertGroups<3>(t, bgr, 0, width);
    x = ConvertGroups<2>(t, bgr, x, width);
    return ConvertGroups<1>(t, bgr, x, width);
}

}  // namespace

std::unique_ptr<const TMatrixShaperWideRows> TMatrixShaperWideRows::Make(const TNumbers& numbers) {
    static const bool vbmi = MachineHasVbmi();
    if (!vbmi) return nullptr;
    auto tables = std::make_unique<TTables>();
    for (int q = 0; q < 3; ++q) {
        // Byte q of a pixel is the library's channel 2 - q, and so is output byte q.
        const int c = 2 - q;
        for (int v = 0; v < 256; ++v) {
            const std::int32_t s = (*numbers.inputCurves)[c][v];
            if (s < 0 || s > 32767) return nullptr;
            tables->curves[q][v] = static_cast<std::uint16_t>(s);
        }
        const std::int32_t* m = numbers.matrix[c];
        for (int i = 0; i < 3; ++i)
            if (m[i] < -32768 || m[i] > 32767) return nullptr;
        tables->blueGreen[q] = static_cast<std::int32_t>(
            static_cast<std::uint16_t>(m[2]) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(m[1])) << 16);
        tables->red[q] = static_cast<std::uint16_t>(m[0]);
        tables->constant[q] = static_cast<std::int32_t>(numbers.constants[c]);
        if (!FillTree(*numbers.outputBytes[c], tables->tree[q], tables->base[q])) return nullptr;
        for (int i = 0; i < 64; ++i)
            tables->channel[q][i] = static_cast<std::uint8_t>(i % 2 == 0 ? 3 * (i / 2) + q : 0);
    }
    // Output byte j is channel j % 3 of pixel j / 3: blue and green from the first register
    // (32 bytes each), red from the second (byte positions 64 on).
    for (int j = 0; j < 128; ++j) {
        const int pixel = j / 3, channel = j % 3;
        const int from = j < 96 ? (channel < 2 ? channel * 32 + pixel : 64 + pixel) : 0;
        tables->interleave[j / 64][j % 64] = static_cast<std::uint8_t>(from);
    }
    return std::make_unique<const TMatrixShaperWideRows>(std::move(tables));
}

std::int32_t TMatrixShaperWideRows::ConvertRow(std::uint8_t* bgr, std::int32_t width) const noexcept {
    return ConvertWholeGroups(*tables_, bgr, width);
}

#else

std::unique_ptr<const TMatrixShaperWideRows> TMatrixShaperWideRows::Make(const TNumbers&) { return nullptr; }
std::int32_t TMatrixShaperWideRows::ConvertRow(std::uint8_t*, std::int32_t) const noexcept { return 0; }

#endif

}  // namespace galerie
