// A faster form of Little CMS's own 8-bit matrix-shaper transform, the form the library
// gives a conversion from an RGB profile of primaries and tone curves (Adobe RGB, Display
// P3, most cameras') to sRGB with 8 bits in and out. It does the library's integer
// arithmetic from the library's own curves and matrix, with tables laid out for whole rows,
// so every colour gives the library's bytes (see matrix_shaper_rows.cpp for why).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/matrix_shaper_rows_avx512.h"

namespace galerie {

class TMatrixShaperRows {
public:
    // Four 32-bit lanes: the sums of one pixel for blue, green and red, and one unused.
    using TLanes = std::int32_t __attribute__((vector_size(16)));

    // Converts `width` pixels of 3 bytes (blue, green, red) in place: with AVX-512 where
    // the machine and the numbers allow, the rest of the row in the portable form.
    void ConvertRow(std::uint8_t* bgr, std::int32_t width) const noexcept;
    // The same, in the portable form only.
    void ConvertRowPortable(std::uint8_t* bgr, std::int32_t width) const noexcept;
    // True when ConvertRow uses the AVX-512 form.
    bool Wide() const noexcept { return tables_.wide != nullptr; }

    // Made by a TWatchedLcmsContext only; public for std::make_unique.
    struct TTables {
        // By the input byte's position (blue, green, red) and its value: the matrix's
        // products with the input curve, for the three outputs (the red table also
        // carries the rounding, the offset and the bias that makes every sum an index).
        std::array<std::array<TLanes, 256>, 3> products;
        // By the output byte's position: the output byte of each sum shifted down; only
        // the first when the three are one.
        std::array<std::vector<std::uint8_t>, 3> outputs;
        bool sharedOutput = false;
        // The AVX-512 form of the same arithmetic, where it can be made.
        std::unique_ptr<const TMatrixShaperWideRows> wide;
    };
    explicit TMatrixShaperRows(TTables tables) : tables_(std::move(tables)) {}

private:
    TTables tables_;
};

// A Little CMS context (cmsContext) that watches the transforms made in it: when the
// library is about to give one from 8-bit BGR to 8-bit BGR its matrix-shaper form, the
// same form is made as a TMatrixShaperRows. The library's transform itself is made as in
// any context. Deleted after every transform made in it.
class TWatchedLcmsContext {
public:
    // Without memory for a context of its own, Context() is the library's global one
    // and no transform is watched.
    TWatchedLcmsContext();
    ~TWatchedLcmsContext();
    TWatchedLcmsContext(const TWatchedLcmsContext&) = delete;
    TWatchedLcmsContext& operator=(const TWatchedLcmsContext&) = delete;

    void* Context() const noexcept { return context_; }
    // The faster form of the transform made last in the context, when the library gave it
    // the matrix-shaper form and every sum stays within 32 bits; else null. Taken once.
    std::unique_ptr<const TMatrixShaperRows> TakeRows() noexcept;

    struct TWatch {
        std::unique_ptr<const TMatrixShaperRows> rows;
    };

private:
    std::unique_ptr<TWatch> watch_;
    void* context_ = nullptr;
};

}  // namespace galerie
