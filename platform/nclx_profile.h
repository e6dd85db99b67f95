// The colours of a HEIF file that names them by nclx code points (ITU-T H.273 colour
// primaries and transfer characteristics) rather than by an ICC profile, as phones do for
// Display P3: Little CMS makes an ICC profile of them, so that they convert to sRGB as an
// embedded profile does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace galerie {

struct TChromaticity {
    double x = 0;
    double y = 0;
};

struct TNclxColours {
    // colour_primaries and transfer_characteristics; 2 is unspecified, -1 a code point that
    // H.273 reserves (libheif refuses such a description)
    int primaries = 2;
    int transfer = 2;
    // The chromaticities of the primaries and the white point; all zero when none are known.
    TChromaticity red, green, blue, white;
};

struct TNclxProfile {
    // Empty when the colours are sRGB's (BT.709 primaries with sRGB's transfer, either one
    // unspecified counting as sRGB's) or cannot be used.
    std::vector<std::uint8_t> bytes;
    // Why the colours cannot be used (English, for a warning); empty when they can.
    std::string problem;
};

// The profile for the colours: their primaries and white point, and the transfer's curve
// (sRGB's; BT.709's, also BT.601's and BT.2020's; SMPTE 240M's; gamma 2.2, 2.8; linear).
// Other transfers (PQ, HLG and the logarithmic ones) are refused, and so are primaries
// without chromaticities or with impossible ones. The same colours give the same bytes
// for the whole process.
TNclxProfile NclxIccProfile(const TNclxColours& colours);

}  // namespace galerie
