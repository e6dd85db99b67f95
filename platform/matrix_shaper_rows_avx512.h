// The 8-bit matrix-shaper arithmetic of matrix_shaper_rows.h, 32 pixels at a time in the
// 16-bit lanes of AVX-512 registers, for machines with AVX-512 VBMI. Its table lookups are
// byte and word permutes within registers, not loads: the per-pixel loads and lane
// extractions are what bound the portable form (see matrix_shaper_rows_avx512.cpp for why
// the bytes are the library's).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace galerie {

class TMatrixShaperWideRows {
public:
    // The numbers of matrix_shaper_rows.cpp, by the library's channel (red, green, blue):
    // the input curves in 1.14 at the 256 input values, the matrix in 1.14 by output and
    // input, each output's constant (offset and rounding) and its output bytes at the 16385
    // steps of 1.14.
    struct TNumbers {
        const std::array<std::array<std::int32_t, 256>, 3>* inputCurves;
        const std::int32_t (*matrix)[3];
        const std::int64_t* constants;
        std::array<const std::array<std::uint8_t, 16385>*, 3> outputBytes;
    };
    // Null where this machine lacks AVX-512 VBMI, or where the numbers do not fit the form:
    // curves or matrix beyond 16 bits, or an output curve that ever falls.
    static std::unique_ptr<const TMatrixShaperWideRows> Make(const TNumbers& numbers);

    // Converts pixels of 3 bytes (blue, green, red) in place, as many as whole groups of 32
    // the row holds, and returns how many; the rest are the caller's.
    std::int32_t ConvertRow(std::uint8_t* bgr, std::int32_t width) const noexcept;

    struct TTables;
    explicit TMatrixShaperWideRows(std::unique_ptr<const TTables> tables);
    ~TMatrixShaperWideRows();

private:
    std::unique_ptr<const TTables> tables_;
};

}  // namespace galerie
