// One photograph's recipe for one output: of what the settings' recipe (OutputRecipe)
// holds, only what reaches this photograph's pixels. The limits and the enlargement
// setting enter as the size they give this photograph, the orientation setting and mode
// as the turn they give its EXIF code; so a change of the preview's limits leaves every
// display image's recipe as it was, and --no-enlarge changes only the recipes of
// photographs smaller than the limit.
#pragma once

#include <optional>
#include <string>

#include "gallery/update/source_header.h"

namespace galerie {

// Without a header (its head could not be read) the settings' recipe itself: every
// setting then counts, as it does for any photograph. Throws nlohmann's exceptions for a
// text that is no recipe of OutputRecipe's.
std::string PhotographRecipe(const std::string& settingsRecipe, const std::optional<TSourceHeader>& header);

}  // namespace galerie
