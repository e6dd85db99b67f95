// Conversion of a photograph's decoded rows from its embedded colour profile to sRGB, the
// colours a browser assumes for an untagged image. Little CMS does the colour work:
// relative colorimetric intent with black-point compensation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/matrix_shaper_rows.h"

namespace galerie {

// What the decoded rows hold: three channels, a greyscale photograph's equal ones, or the
// four inks of a CMYK photograph (0 for no ink), which convert into rows of three.
enum class TDecodedColours { Rgb, Grey, Cmyk };

class TSrgbConversion {
public:
    // Takes over a Little CMS transform (cmsHTRANSFORM) from the profile's colours to sRGB,
    // the context it was made in, and the transform's faster form when it has one (null:
    // the transform converts).
    TSrgbConversion(std::unique_ptr<TWatchedLcmsContext> context, void* transform, TDecodedColours input,
                    std::unique_ptr<const TMatrixShaperRows> rows);
    ~TSrgbConversion();
    TSrgbConversion(const TSrgbConversion&) = delete;
    TSrgbConversion& operator=(const TSrgbConversion&) = delete;

    // Converts `width` pixels of 3 bytes in the decoder's order (blue, green, red) in place.
    // One conversion serves several threads at once.
    // Only for a conversion whose input is not Cmyk.
    void ConvertRow(std::uint8_t* row, std::int32_t width) const noexcept;
    // Converts `width` pixels of 4 inks (cyan, magenta, yellow, black) into `width` pixels of
    // 3 bytes (blue, green, red). Only for a conversion whose input is Cmyk.
    void ConvertCmykRow(const std::uint8_t* cmyk, std::uint8_t* bgr, std::int32_t width) const noexcept;

    TDecodedColours Input() const { return input_; }
    // True when rows convert through the transform's faster form (the same bytes).
    bool Tabulated() const { return rows_ != nullptr; }
    // That faster form, or null.
    const TMatrixShaperRows* Rows() const { return rows_.get(); }

private:
    std::unique_ptr<TWatchedLcmsContext> context_;  // outlives the transform
    void* transform_;
    TDecodedColours input_;
    std::unique_ptr<const TMatrixShaperRows> rows_;
};

struct TSrgbChoice {
    // Null when the numbers stay as decoded: the profile is sRGB's, or it cannot be used.
    std::shared_ptr<const TSrgbConversion> conversion;
    // Why the profile cannot be used (English, for a warning); empty when it can.
    std::string problem;
};

// The conversion for the profile's bytes. A profile whose colourants and tone curves are
// sRGB's (whatever its name) needs none. Made once per distinct profile and kept for the
// process, so that the photographs of one camera share it; safe from several threads.
TSrgbChoice SrgbConversionFor(const std::vector<std::uint8_t>& profile, TDecodedColours colours);

}  // namespace galerie
