// What a photograph's embedded colour profile does to its outputs under the colour mode:
// the one decision both the conversion and the update's recipe follow, so that an update
// redoes an output exactly when the mode changes its bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gallery/gallery_settings.h"
#include "platform/default_cmyk_profile.h"
#include "platform/icc_profile.h"
#include "platform/srgb_conversion.h"

namespace galerie {

struct TPhotographColour {
    std::shared_ptr<const TSrgbConversion> conversion;  // srgb with a profile that is not sRGB's
    std::vector<std::uint8_t> embedded;                 // keep with a profile
    std::string warning;                                // why a profile is left unused; empty when none is
};

// Under srgb a CMYK photograph converts through its own profile or, without a usable one,
// through the CMYK profile at `cmykFallback`, whose absence is an error.
TPhotographColour PhotographColour(TColourMode mode, const TIccProfileRead& profile,
                                   const std::string& cmykFallback = kDefaultCmykProfilePath);

// The mode's word in an output's recipe: empty when the outputs are those of ignore (no
// profile, a damaged or unusable one, or an sRGB one under srgb).
std::string ColourRecipe(TColourMode mode, const TIccProfileRead& profile);

}  // namespace galerie
