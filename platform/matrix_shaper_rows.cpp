#include "platform/matrix_shaper_rows.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

// Why this gives Little CMS's bytes for every colour.
//
// For a transform from 8-bit RGB to 8-bit RGB whose pipeline, once the library has joined
// its adjacent matrices, is input curves, one 3x3 matrix and output curves (and the matrix
// is not the identity), the library's optimizer replaces the pipeline by its 8-bit
// matrix-shaper: a table of 256 numbers in 1.14 fixed point per input curve, the matrix
// and its offset rounded to 1.14, and a table of 16385 output bytes per output curve (each
// stored times 257, which the 8-bit packer takes the low byte of). A pixel then is, in
// 32-bit integers, for each output k:
//     l = (M[k][0]*S_R[r] + M[k][1]*S_G[g] + M[k][2]*S_B[b] + Off[k] + 0x2000) >> 14,
//     out = O_k[min(max(l, 0), 16384)].
// The tables below are filled by the same expressions from the same curves and matrix, the
// stages the optimizer is handed (watched through the library's optimization plug-in
// interface, which runs on them just before the built-in optimizations), so they hold the
// same integers. The sums are regrouped: each product is looked up whole, the constant is
// added to the red table, and a bias of -lo*2^14 (lo: the smallest l any colour can give)
// too, so that l - lo comes out of the shift ((x + n*2^14) >> 14 == (x >> 14) + n for an
// arithmetic shift) and indexes an output table that repeats O_k[0] below l = 0 and
// O_k[16384] above 16384, in place of the clamp. Integer sums regroup exactly as long as
// none leaves 32 bits; the form is declined for any profile where a product, a partial sum
// or the biased sum could (where the library's own sums would overflow, its result is not
// defined either). The tests compare the form with the library's transform over all 2^24
// colours for several profiles, and each conversion checks a sample of colours against
// the library before it uses the form (srgb_conversion.cpp).

namespace galerie {

namespace {

using TLanes = TMatrixShaperRows::TLanes;

constexpr int kFixed14One = 16384;
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// The library's DOUBLE_TO_1FIXED14; empty where its conversion to 32 bits is not defined.
std::optional<std::int32_t> Fixed14(double x) {
    const double scaled = std::floor(x * 16384.0 + 0.5);
    if (!(scaled >= static_cast<double>(kInt32Min) && scaled <= static_cast<double>(kInt32Max))) return std::nullopt;
    return static_cast<std::int32_t>(scaled);
}

// The library's _cmsQuickSaturateWord: a floor through the bits of a double with a magic
// offset (its rounding at 1/65536 steps included), saturated to 16 bits.
std::uint16_t QuickSaturateWord(double d) {
    d += 0.5;
    if (d <= 0) return 0;
    if (d >= 65535.0) return 0xFFFF;
    const double magic = 68719476736.0 * 1.5;  // 2^36 * 1.5: 16.16 fixed point in the low word
    const double shifted = (d - 32767.0) + magic;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFU));
    return static_cast<std::uint16_t>((low >> 16) + 32767);
}

// The library's FROM_16_TO_8.
std::uint8_t From16To8(std::uint16_t w) { return static_cast<std::uint8_t>(((w * 65281U + 8388608U) >> 24) & 0xFFU); }

// The input curve at the 256 input values, in 1.14 (the library's FillFirstShaper).
std::optional<std::array<std::int32_t, 256>> InputTable(const cmsToneCurve* curve) {
    std::array<std::int32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const auto x = static_cast<cmsFloat32Number>(i / 255.0);
        const cmsFloat32Number y = cmsEvalToneCurveFloat(curve, x);
        if (y < 131072.0) {
            const std::optional<std::int32_t> fixed = Fixed14(y);
            if (!fixed) return std::nullopt;
            table[i] = *fixed;
        } else {
            table[i] = 0x7FFFFFFF;
        }
    }
    return table;
}

// The output curve at the 16385 steps of 1.14, as bytes (the library's FillSecondShaper
// for 8-bit output).
std::array<std::uint8_t, kFixed14One + 1> OutputTable(const cmsToneCurve* curve) {
    std::array<std::uint8_t, kFixed14One + 1> table{};
    for (int i = 0; i <= kFixed14One; ++i) {
        const auto x = static_cast<cmsFloat32Number>(i / 16384.0);
        cmsFloat32Number v = cmsEvalToneCurveFloat(curve, x);
        if (v < 0) v = 0;
        if (v > 1.0) v = 1.0;
        table[i] = From16To8(QuickSaturateWord(v * 65535.0));
    }
    return table;
}

// Floor division by 2^14, as the arithmetic shift does it.
std::int64_t ShiftDown14(std::int64_t x) { return x >= 0 ? x / kFixed14One : -((-x + kFixed14One - 1) / kFixed14One); }

// The tables for curves, a row-major 3x3 matrix (channels red, green, blue) and its
// offset (null: none); empty where a sum could leave 32 bits.
std::unique_ptr<const TMatrixShaperRows> MakeRows(cmsToneCurve* const* input, const double* matrix,
                                                  const double* offset, cmsToneCurve* const* output) {
    std::array<std::array<std::int32_t, 256>, 3> in{};
    for (int c = 0; c < 3; ++c) {
        const auto table = InputTable(input[c]);
        if (!table) return nullptr;
        in[c] = *table;
    }
    std::int32_t m[3][3];
    std::int64_t constant[3];
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            const auto fixed = Fixed14(matrix[k * 3 + c]);
            if (!fixed) return nullptr;
            m[k][c] = *fixed;
        }
        const auto off = offset == nullptr ? std::optional<std::int32_t>(0) : Fixed14(offset[k]);
        if (!off) return nullptr;
        constant[k] = std::int64_t{*off} + 0x2000;
    }

    // By output k: the products, the range of the shifted sums, the output curve's bytes.
    struct TOutput {
        std::int64_t product[3][256];
        std::int64_t lo, hi, largest;
        std::array<std::uint8_t, kFixed14One + 1> bytes;
    };
    auto outs = std::make_unique<std::array<TOutput, 3>>();
    for (int k = 0; k < 3; ++k) {
        TOutput& o = (*outs)[k];
        std::int64_t lowest = constant[k], highest = constant[k];
        o.largest = std::abs(constant[k]);
        for (int c = 0; c < 3; ++c) {
            std::int64_t least = std::numeric_limits<std::int64_t>::max();
            std::int64_t most = std::numeric_limits<std::int64_t>::min();
            for (int v = 0; v < 256; ++v) {
                o.product[c][v] = std::int64_t{m[k][c]} * in[c][v];
                least = std::min(least, o.product[c][v]);
                most = std::max(most, o.product[c][v]);
            }
            lowest += least;
            highest += most;
            o.largest += std::max(std::abs(least), std::abs(most));
        }
        // Every partial sum of the library's, in any order, stays within 32 bits.
        if (o.largest > kInt32Max) return nullptr;
        o.lo = ShiftDown14(lowest);
        o.hi = ShiftDown14(highest);
        o.bytes = OutputTable(output[k]);
    }
    // sRGB's three curves are one: then one output table serves the three outputs, over
    // all their ranges, and takes a third of the cache.
    TMatrixShaperRows::TTables tables;
    tables.sharedOutput = (*outs)[0].bytes == (*outs)[1].bytes && (*outs)[0].bytes == (*outs)[2].bytes;
    if (tables.sharedOutput) {
        const std::int64_t lo = std::min({(*outs)[0].lo, (*outs)[1].lo, (*outs)[2].lo});
        const std::int64_t hi = std::max({(*outs)[0].hi, (*outs)[1].hi, (*outs)[2].hi});
        for (TOutput& o : *outs) {
            o.lo = lo;
            o.hi = hi;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const TOutput& o = (*outs)[k];
        const std::int64_t bias = constant[k] - o.lo * kFixed14One;
        // The regrouped sums stay within 32 bits too: the red table with the bias, and the
        // biased sum.
        if (o.largest + std::abs(bias) > kInt32Max) return nullptr;
        // Channel c of the library is the byte at 2 - c of a pixel (blue, green, red).
        const int lane = 2 - k;
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                tables.products[2 - c][v][lane] =
                    static_cast<std::int32_t>(o.product[c][v] + (c == 0 ? bias : std::int64_t{0}));
        if (tables.sharedOutput && lane != 0) continue;
        std::vector<std::uint8_t>& out = tables.outputs[lane];
        out.resize(static_cast<std::size_t>(o.hi - o.lo + 1));
        for (std::int64_t l = o.lo; l <= o.hi; ++l)
            out[static_cast<std::size_t>(l - o.lo)] =
                o.bytes[static_cast<std::size_t>(std::clamp<std::int64_t>(l, 0, kFixed14One))];
    }
    for (auto& byPosition : tables.products)
        for (TLanes& lanes : byPosition) lanes[3] = 0;
    tables.wide =
        TMatrixShaperWideRows::Make({&in, m, constant, {&(*outs)[0].bytes, &(*outs)[1].bytes, &(*outs)[2].bytes}});
    return std::make_unique<const TMatrixShaperRows>(std::move(tables));
}

// The optimization plug-in's entry: looks at the pipeline the built-in optimizations are
// about to be tried on and always declines, so that the library makes its own form.
cmsBool WatchPipeline(cmsPipeline** pipeline, cmsUInt32Number, cmsUInt32Number* inputFormat,
                      cmsUInt32Number* outputFormat, cmsUInt32Number*) {
    auto* watch = static_cast<TWatchedLcmsContext::TWatch*>(cmsGetContextUserData(cmsGetPipelineContextID(*pipeline)));
    if (watch == nullptr) return FALSE;
    watch->rows.reset();
    if (*inputFormat != TYPE_BGR_8 || *outputFormat != TYPE_BGR_8) return FALSE;
    cmsStage* inputCurves = nullptr;
    cmsStage* matrixStage = nullptr;
    cmsStage* outputCurves = nullptr;
    if (!cmsPipelineCheckAndRetreiveStages(*pipeline, 3, cmsSigCurveSetElemType, cmsSigMatrixElemType,
                                           cmsSigCurveSetElemType, &inputCurves, &matrixStage, &outputCurves))
        return FALSE;
    for (const cmsStage* stage : {inputCurves, matrixStage, outputCurves})
        if (cmsStageInputChannels(stage) != 3 || cmsStageOutputChannels(stage) != 3) return FALSE;
    const auto* matrix = static_cast<const _cmsStageMatrixData*>(cmsStageData(matrixStage));
    cmsMAT3 m;
    std::memcpy(&m, matrix->Double, sizeof m);
    // An identity matrix without offset makes the library join the curves instead.
    if (matrix->Offset == nullptr && _cmsMAT3isIdentity(&m)) return FALSE;
    const auto* in = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(inputCurves));
    const auto* out = static_cast<const _cmsStageToneCurvesData*>(cmsStageData(outputCurves));
    try {
        watch->rows = MakeRows(in->TheCurves, matrix->Double, matrix->Offset, out->TheCurves);
    } catch (const std::bad_alloc&) {
        watch->rows.reset();  // the library's own form serves
    }
    return FALSE;
}

cmsPluginOptimization watchPlugin = {
    {cmsPluginMagicNumber, LCMS_VERSION, cmsPluginOptimizationSig, nullptr},
    WatchPipeline,
};

}  // namespace

namespace {

// The tables' addresses, held apart from the tables: the row's bytes, written through a
// byte pointer, could alias the tables' members for all the compiler knows, so these are
// not read again after each write.
struct TRowTables {
    const TLanes* products[3];
    const std::uint8_t* outputs[3];
};

// The three output bytes of the pixel with the given input bytes, as blue | green << 8 |
// red << 16.
inline std::uint32_t ConvertPixel(const TRowTables& t, std::uint32_t blue, std::uint32_t green,
                                  std::uint32_t red) noexcept {
    const TLanes l = (t.products[0][blue] + t.products[1][green] + t.products[2][red]) >> 14;
    return std::uint32_t{t.outputs[0][static_cast<std::uint32_t>(l[0])]} |
           std::uint32_t{t.outputs[1][static_cast<std::uint32_t>(l[1])]} << 8 |
           std::uint32_t{t.outputs[2][static_cast<std::uint32_t>(l[2])]} << 16;
}

}  // namespace

void TMatrixShaperRows::ConvertRow(std::uint8_t* bgr, std::int32_t width) const noexcept {
    const std::int32_t done = tables_.wide ? tables_.wide->ConvertRow(bgr, width) : 0;
    ConvertRowPortable(bgr + std::ptrdiff_t{done} * 3, width - done);
}

void TMatrixShaperRows::ConvertRowPortable(std::uint8_t* bgr, std::int32_t width) const noexcept {
    TRowTables t{};
    for (int i = 0; i < 3; ++i) {
        t.products[i] = tables_.products[i].data();
        t.outputs[i] = tables_.outputs[tables_.sharedOutput ? 0 : i].data();
    }
    std::int32_t x = 0;
    // Four pixels are 12 bytes, read and written as 8 and 4: a quarter of the memory
    // accesses of a byte at a time (the shifts take the bytes in little-endian order).
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 4 <= width; x += 4) {
            std::uint8_t* p = bgr + std::ptrdiff_t{x} * 3;
            std::uint64_t a = 0;
            std::uint32_t b = 0;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 4);
            const std::uint64_t p0 = ConvertPixel(t, a & 0xFF, (a >> 8) & 0xFF, (a >> 16) & 0xFF);
            const std::uint64_t p1 = ConvertPixel(t, (a >> 24) & 0xFF, (a >> 32) & 0xFF, (a >> 40) & 0xFF);
            const std::uint64_t p2 = ConvertPixel(t, (a >> 48) & 0xFF, a >> 56, b & 0xFF);
            const std::uint32_t p3 = ConvertPixel(t, (b >> 8) & 0xFF, (b >> 16) & 0xFF, b >> 24);
            a = p0 | p1 << 24 | p2 << 48;
            b = static_cast<std::uint32_t>(p2 >> 16) | p3 << 8;
            std::memcpy(p, &a, 8);
            std::memcpy(p + 8, &b, 4);
        }
    }
    for (; x < width; ++x) {
        std::uint8_t* p = bgr + std::ptrdiff_t{x} * 3;
        const std::uint32_t c = ConvertPixel(t, p[0], p[1], p[2]);
        p[0] = static_cast<std::uint8_t>(c);
        p[1] = static_cast<std::uint8_t>(c >> 8);
        p[2] = static_cast<std::uint8_t>(c >> 16);
    }
}

TWatchedLcmsContext::TWatchedLcmsContext() : watch_(std::make_unique<TWatch>()) {
    context_ = cmsCreateContext(&watchPlugin, watch_.get());
}

TWatchedLcmsContext::~TWatchedLcmsContext() {
    if (context_ != nullptr) cmsDeleteContext(static_cast<cmsContext>(context_));
}

std::unique_ptr<const TMatrixShaperRows> TWatchedLcmsContext::TakeRows() noexcept { return std::move(watch_->rows); }

}  // namespace galerie
