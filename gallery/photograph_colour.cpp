#include "gallery/photograph_colour.h"

#include "platform/default_cmyk_profile.h"
#include "platform/errors.h"

namespace galerie {

namespace {

// The frame's four components are CMYK or YCCK: such a photograph decodes only through a
// conversion, so srgb gives it one even without a profile of its own.
bool IsCmyk(const TIccProfileRead& profile) { return profile.components == 4; }

TDecodedColours DecodedColoursOf(const TIccProfileRead& profile) {
    // A greyscale photograph decodes to equal channels, which a grey profile converts.
    if (profile.components == 1) return TDecodedColours::Grey;
    return IsCmyk(profile) ? TDecodedColours::Cmyk : TDecodedColours::Rgb;
}

// Colours described by nclx code points convert under srgb through the profile made of
// them. Keep embeds nothing: it carries a photograph's own ICC profile unchanged, and the
// file has none.
TPhotographColour DescribedColour(TColourMode mode, const TIccProfileRead& profile) {
    TPhotographColour colour;
    if (mode != TColourMode::Srgb) return colour;
    std::string problem = profile.damage;
    if (!profile.bytes.empty()) {
        TSrgbChoice choice = SrgbConversionFor(profile.bytes, TDecodedColours::Rgb);
        colour.conversion = std::move(choice.conversion);
        problem = std::move(choice.problem);
    }
    if (!problem.empty())
        colour.warning = "its nclx colour description cannot be used (" + problem + ") and is left out";
    return colour;
}

}  // namespace

TPhotographColour PhotographColour(TColourMode mode, const TIccProfileRead& profile, const std::string& cmykFallback) {
    TPhotographColour colour;
    if (mode == TColourMode::Ignore) return colour;
    const bool cmykToSrgb = mode == TColourMode::Srgb && IsCmyk(profile);
    if (profile.state == TIccProfileState::Absent && !cmykToSrgb) return colour;
    if (profile.state == TIccProfileState::Described) return DescribedColour(mode, profile);
    if (profile.state == TIccProfileState::Damaged) {
        colour.warning = "its ICC profile is damaged (" + profile.damage + ") and is left out";
        if (!cmykToSrgb) return colour;
    }
    if (mode == TColourMode::Keep) {
        colour.embedded = profile.bytes;
        return colour;
    }
    if (profile.state == TIccProfileState::Present) {
        TSrgbChoice choice = SrgbConversionFor(profile.bytes, DecodedColoursOf(profile));
        if (!choice.problem.empty())
            colour.warning = "its ICC profile cannot be used (" + choice.problem + ") and is left out";
        colour.conversion = std::move(choice.conversion);
    }
    if (cmykToSrgb && !colour.conversion) {
        TSrgbChoice fallback = SrgbConversionFor(DefaultCmykProfile(cmykFallback), TDecodedColours::Cmyk);
        if (!fallback.conversion)
            throw EFOpenError("The CMYK colour profile \"" + cmykFallback + "\" cannot be used (" + fallback.problem +
                              ")");
        colour.conversion = std::move(fallback.conversion);
    }
    return colour;
}

std::string ColourRecipe(TColourMode mode, const TIccProfileRead& profile) {
    // A CMYK photograph converts under srgb whatever it carries, and fails otherwise; its
    // recipe needs no look at the profile the run will read.
    if (mode == TColourMode::Srgb && IsCmyk(profile)) return "srgb";
    const TPhotographColour colour = PhotographColour(mode, profile);
    if (colour.conversion) return "srgb";
    if (!colour.embedded.empty()) return "keep";
    return {};
}

}  // namespace galerie
