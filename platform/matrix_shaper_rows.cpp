#include "platform/matrix_shaper_rows.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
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

    TMatrixShaperRows::TTables tables;
    for (int k = 0; k < 3; ++k) {
        // Channel c of the library is the byte at 2 - c of a pixel (blue, green, red).
        std::int64_t lowest = constant[k], highest = constant[k], largest = std::abs(constant[k]);
        std::int64_t product[3][256];
        for (int c = 0; c < 3; ++c) {
            std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
            for (int v = 0; v < 256; ++v) {
                product[c][v] = std::int64_t{m[k][c]} * in[c][v];
                lo = std::min(lo, product[c][v]);
                hi = std::max(hi, product[c][v]);
            }
            lowest += lo;
            highest += hi;
            largest += std::max(std::abs(lo), std::abs(hi));
        }
        // Every partial sum of the library's, in any order, stays within 32 bits.
        if (largest > kInt32Max) return nullptr;
        const std::int64_t lo = ShiftDown14(lowest);
        const std::int64_t hi = ShiftDown14(highest);
        const std::int64_t bias = constant[k] - lo * kFixed14One;
        // And so do the regrouped ones: the red table with the bias, and the biased sum.
        if (largest + std::abs(bias) > kInt32Max) return nullptr;
        const int lane = 2 - k;
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                tables.products[2 - c][v][lane] =
                    static_cast<std::int32_t>(product[c][v] + (c == 0 ? bias : std::int64_t{0}));
        const std::array<std::uint8_t, kFixed14One + 1> bytes = OutputTable(output[k]);
        std::vector<std::uint8_t>& out = tables.outputs[lane];
        out.resize(static_cast<std::size_t>(hi - lo + 1));
        for (std::int64_t l = lo; l <= hi; ++l)
            out[static_cast<std::size_t>(l - lo)] =
                bytes[static_cast<std::size_t>(std::clamp<std::int64_t>(l, 0, kFixed14One))];
    }
    for (auto& byPosition : tables.products)
        for (TLanes& lanes : byPosition) lanes[3] = 0;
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

void TMatrixShaperRows::ConvertRow(std::uint8_t* bgr, std::int32_t width) const noexcept {
    const TLanes* blue = tables_.products[0].data();
    const TLanes* green = tables_.products[1].data();
    const TLanes* red = tables_.products[2].data();
    const std::uint8_t* outBlue = tables_.outputs[0].data();
    const std::uint8_t* outGreen = tables_.outputs[1].data();
    const std::uint8_t* outRed = tables_.outputs[2].data();
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint8_t* p = bgr + std::ptrdiff_t{x} * 3;
        const TLanes l = (blue[p[0]] + green[p[1]] + red[p[2]]) >> 14;
        p[0] = outBlue[l[0]];
        p[1] = outGreen[l[1]];
        p[2] = outRed[l[2]];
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
