#include "gallery/update/output_recipe.h"

#include <nlohmann/json.hpp>

#include "gallery/conversion_version.h"
#include "gallery/text_tile.h"
#include "gallery/update/json_text.h"

namespace galerie {

namespace {

bool IsUtf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// A text as JSON: itself when it is UTF-8, otherwise its bytes in hex, so that two
// different texts never give the same recipe.
void TextValue(TJsonText& recipe, const std::string& text) {
    if (IsUtf8(text)) return recipe.String(text);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) hex += {kDigits[c >> 4], kDigits[c & 15]};
    recipe.OpenObject();
    recipe.Key("bytes");
    recipe.String(hex);
    recipe.Close();
}

// The watermark as the display conversion applies it: only what reaches the pixels. The
// settings are read in the order the conversion reads them; the members are written in
// the order of their names.
void WatermarkRecipe(TJsonText& recipe, TGallerySettings& s, TRunHost& host,
                     const std::function<std::string(const std::string&)>& hashOf) {
    const std::string text = s.WatermarkText();
    const std::string picture = s.WatermarkPicture();
    if (text.empty() && picture.empty()) return;
    const int visibility = s.WatermarkVisibility();
    recipe.Key("watermark");
    recipe.OpenObject();
    if (!text.empty()) {
        const std::string sizeText = s.WatermarkFontSizeText();
        const std::string font = s.WatermarkFontName();
        const int pixelSize = WatermarkPixelSize(sizeText, StrToInt(sizeText), host.ScreenPixelsPerInch());
        const bool bold = s.WatermarkBold();
        const bool italic = s.WatermarkItalic();
        const TColor color = s.WatermarkColor();
        recipe.Key("bold");
        recipe.Boolean(bold);
        recipe.Key("color");
        recipe.Integer(color);
        recipe.Key("font");
        TextValue(recipe, font);
        recipe.Key("italic");
        recipe.Boolean(italic);
        recipe.Key("pixelSize");
        recipe.Integer(pixelSize);
        recipe.Key("text");
        TextValue(recipe, text);
    } else {
        recipe.Key("picture");
        recipe.String(hashOf(picture));  // its content, never its path
    }
    recipe.Key("visibility");
    recipe.Integer(visibility);
    recipe.Close();
}

}  // namespace

// Written piece by piece (json_text.h): wanted outputs are listed on every update, when
// memory runs short too.
std::string OutputRecipe(TGallerySettings& s, TRunHost& host, TOutputKind kind,
                         const std::function<std::string(const std::string&)>& hashOf) {
    const TOutputImage& image = OutputImageOf(kind);
    const bool preview = image.preview;
    const std::int64_t height = image.HeightLimit(s);
    const std::int64_t width = image.WidthLimit(s);
    const bool rotate = s.RotateByExif();
    const bool enlarge = s.EnlargeSmallPhotographs();
    TJsonText recipe;
    recipe.OpenObject();
    recipe.Key("conversion");
    recipe.Integer(kConversionVersion);
    recipe.Key("enlarge");
    recipe.Boolean(enlarge);
    recipe.Key("height");
    recipe.Integer(height);
    recipe.Key("kind");
    recipe.String(OutputKindName(kind));
    // Which codes are followed matters only when the orientation is followed at all.
    if (s.RotateByExif()) {
        recipe.Key("orientation");
        recipe.String(s.OrientationMode() == TOrientationMode::All ? "all" : "quarter");
    }
    recipe.Key("rotate");
    recipe.Boolean(rotate);
    if (!preview) WatermarkRecipe(recipe, s, host, hashOf);
    recipe.Key("width");
    recipe.Integer(width);
    recipe.Close();
    return recipe.Text();
}

const char* OutputKindName(TOutputKind kind) {
    switch (kind) {
        case TOutputKind::Preview: return "preview";
        case TOutputKind::Display: return "display";
        case TOutputKind::Preview2x: return "preview2x";
        case TOutputKind::Display2x: return "display2x";
    }
    return "preview";
}

std::string WithColour(const std::string& recipe, const std::string& colourWord) {
    if (colourWord.empty()) return recipe;
    nlohmann::json withColour = nlohmann::json::parse(recipe);
    withColour["colour"] = colourWord;
    return withColour.dump();
}

}  // namespace galerie
