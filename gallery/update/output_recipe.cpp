#include "gallery/update/output_recipe.h"

#include <nlohmann/json.hpp>

#include "gallery/conversion_version.h"
#include "gallery/text_tile.h"

namespace galerie {

namespace {

// A text as JSON: itself when it is UTF-8, otherwise its bytes in hex, so that two
// different texts never give the same recipe.
nlohmann::json TextValue(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return text;
    } catch (const nlohmann::json::exception&) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
        return {{"bytes", hex}};
    }
}

// The watermark as the display conversion applies it: only what reaches the pixels.
nlohmann::json WatermarkRecipe(TGallerySettings& s, TRunHost& host,
                               const std::function<std::string(const std::string&)>& hashOf) {
    const std::string text = s.WatermarkText();
    const std::string picture = s.WatermarkPicture();
    if (text.empty() && picture.empty()) return nullptr;
    nlohmann::json mark = {{"visibility", s.WatermarkVisibility()}};
    if (!text.empty()) {
        const std::string sizeText = s.WatermarkFontSizeText();
        mark["text"] = TextValue(text);
        mark["font"] = TextValue(s.WatermarkFontName());
        mark["pixelSize"] = WatermarkPixelSize(sizeText, StrToInt(sizeText), host.ScreenPixelsPerInch());
        mark["bold"] = s.WatermarkBold();
        mark["italic"] = s.WatermarkItalic();
        mark["color"] = s.WatermarkColor();
    } else {
        mark["picture"] = hashOf(picture);  // its content, never its path
    }
    return mark;
}

}  // namespace

std::string OutputRecipe(TGallerySettings& s, TRunHost& host, TOutputKind kind,
                         const std::function<std::string(const std::string&)>& hashOf) {
    const bool preview = kind == TOutputKind::Preview;
    const TOutputImage& image = OutputImageOf(kind);
    nlohmann::json recipe = {
        {"conversion", kConversionVersion}, {"kind", preview ? "preview" : "display"},
        {"height", (s.*image.maxHeight)()}, {"width", (s.*image.maxWidth)()},
        {"rotate", s.RotateByExif()},       {"enlarge", s.EnlargeSmallPhotographs()},
    };
    // Which codes are followed matters only when the orientation is followed at all.
    if (s.RotateByExif()) recipe["orientation"] = s.OrientationMode() == TOrientationMode::All ? "all" : "quarter";
    if (!preview) {
        if (nlohmann::json mark = WatermarkRecipe(s, host, hashOf); !mark.is_null()) recipe["watermark"] = mark;
    }
    return recipe.dump();
}

std::string WithColour(const std::string& recipe, const std::string& colourWord) {
    if (colourWord.empty()) return recipe;
    nlohmann::json withColour = nlohmann::json::parse(recipe);
    withColour["colour"] = colourWord;
    return withColour.dump();
}

}  // namespace galerie
