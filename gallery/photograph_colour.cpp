#include "gallery/photograph_colour.h"

namespace galerie {

TPhotographColour PhotographColour(TColourMode mode, const TIccProfileRead& profile) {
    TPhotographColour colour;
    if (mode == TColourMode::Ignore || profile.state == TIccProfileState::Absent) return colour;
    if (profile.state == TIccProfileState::Damaged) {
        colour.warning = "its ICC profile is damaged (" + profile.damage + ") and is left out";
        return colour;
    }
    if (mode == TColourMode::Keep) {
        colour.embedded = profile.bytes;
        return colour;
    }
    // A greyscale photograph decodes to equal channels, which a grey profile converts.
    const TDecodedColours decoded = profile.components == 1 ? TDecodedColours::Grey : TDecodedColours::Rgb;
    TSrgbChoice choice = SrgbConversionFor(profile.bytes, decoded);
    if (!choice.problem.empty())
        colour.warning = "its ICC profile cannot be used (" + choice.problem + ") and is left out";
    colour.conversion = std::move(choice.conversion);
    return colour;
}

std::string ColourRecipe(TColourMode mode, const TIccProfileRead& profile) {
    const TPhotographColour colour = PhotographColour(mode, profile);
    if (colour.conversion) return "srgb";
    if (!colour.embedded.empty()) return "keep";
    return {};
}

}  // namespace galerie
