// What decides an output image's bytes besides its source photograph's: the kind and its
// limits, the orientation setting and mode, the enlargement setting, the watermark of a display image (its text and
// font, or its picture's content) and the version of the conversion. Two outputs made from the same source bytes with
// equal recipes are byte for byte the same file. A new setting that changes output bytes belongs here, or an update
// would keep outputs made without it.
#pragma once

#include <functional>
#include <string>

#include "gallery/gallery_defaults.h"
#include "gallery/gallery_settings.h"
#include "gallery/run_host.h"

namespace galerie {

// The kind as the recipes name it: the first two as they always have.
const char* OutputKindName(TOutputKind kind);

// The recipe as canonical JSON text (keys sorted), read from the settings now. `hashOf`
// gives a file's content hash (for the watermark picture). Throws what reading the
// settings throws (a limit that is not an integer, an unreadable watermark picture).
std::string OutputRecipe(TGallerySettings& settings, TRunHost& host, TOutputKind kind,
                         const std::function<std::string(const std::string&)>& hashOf);

// The recipe of one photograph's output with the colour mode's word (ColourRecipe,
// gallery/photograph_colour.h) added; an empty word leaves it as it is, so that a
// photograph the mode does not change keeps its outputs when only the mode changes.
std::string WithColour(const std::string& recipe, const std::string& colourWord);

}  // namespace galerie
