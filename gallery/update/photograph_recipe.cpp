/*
 * Narrows a settings' recipe, given as JSON text, to one photograph. PhotographRecipe works out
 * the turn from the EXIF code first, since the size depends on which side is then the width, and
 * writes both into a new JSON text in place of the settings they came from.
 */
#include "gallery/update/photograph_recipe.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "gallery/engine_internals.h"
#include "gallery/fit_size.h"
#include "gallery/update/output_recipe.h"

namespace galerie {

namespace {

// The words become part of the recipe text: rewording one changes the recipe of photographs whose
// pixels stay the same.
const char* TurnName(TOrientationTurn turn) {
    switch (turn) {
        case TOrientationTurn::None: return "none";
        case TOrientationTurn::Clockwise: return "clockwise";
        case TOrientationTurn::CounterClockwise: return "counterClockwise";
        case TOrientationTurn::Mirror: return "mirror";
        case TOrientationTurn::HalfTurn: return "halfTurn";
        case TOrientationTurn::Flip: return "flip";
        case TOrientationTurn::Transpose: return "transpose";
        case TOrientationTurn::Transverse: return "transverse";
    }
    return "none";
}

}  // namespace

std::string PhotographRecipe(const std::string& settingsRecipe, const std::optional<TSourceHeader>& header) {
    // A photograph without pixels fails in its conversion whatever the settings are.
    if (!header || header->width <= 0 || header->height <= 0) return settingsRecipe;
    const nlohmann::json settings = nlohmann::json::parse(settingsRecipe);
    // Without an orientation key the mode is quarter; a missing key read with at() throws.
    const TOrientationMode mode = settings.value("orientation", std::string("quarter")) == "all"
                                      ? TOrientationMode::All
                                      : TOrientationMode::Quarter;
    const TOrientationTurn turn =
        TurnForOrientation(static_cast<std::uint8_t>(header->orientation), settings.at("rotate").get<bool>(), mode);
    // The conversion sizes the turned photograph, as the engine does (resize.cpp).
    int width = header->width, height = header->height;
    // A 4000 by 3000 photograph turned a quarter is measured against the limits as 3000 by 4000.
    if (SwapsSides(turn)) std::swap(width, height);
    const TOutputKind kind = settings.at("kind").get<std::string>() == OutputKindName(TOutputKind::Preview2x)
                                 ? TOutputKind::Preview2x
                                 : TOutputKind::Display;  // any kind whose size FitTargetSize gives
    // The photograph's sides go in width first, the limits height first; all are numbers, so a
    // swapped pair would still compile.
    const TTargetSize size = OutputTargetSize(kind, width, height, settings.at("height").get<double>(),
                                              settings.at("width").get<double>(), settings.at("enlarge").get<bool>());
    // nlohmann's objects keep their keys sorted, so equal values dump to equal text whatever order
    // they are listed in.
    nlohmann::json recipe = {{"conversion", settings.at("conversion")},
                             {"kind", settings.at("kind")},
                             {"size", {size.Width, size.Height}},
                             {"turn", TurnName(turn)}};
    if (settings.contains("watermark")) recipe["watermark"] = settings.at("watermark");
    return recipe.dump();
}

}  // namespace galerie
