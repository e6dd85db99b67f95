// The text watermark's tile: one line of text in the chosen font on a white ground, with
// a white margin of 10 pixels left and right and 5 above. Drawn with Qt's font engine,
// which needs a QGuiApplication.
#pragma once

#include <cstdint>
#include <string>

#include <QFont>
#include <QString>

#include "gallery/gallery_settings.h"
#include "platform/rgb_bitmap.h"

namespace galerie {

// Largest em height accepted, in pixels. Qt's font engine reports overflowing metrics
// from about 19,700 pixels on; 16,384 pixels (12,288 points on a 96 dpi screen) is far
// beyond any display image, which has to hold the whole tile in its height anyway.
inline constexpr int kMaxWatermarkPixelSize = 16384;

// Longest face name the font set-up takes; longer names are cut.
inline constexpr int kMaxFaceNameLength = 31;

// The em height for a size in points: size x dpi / 72, halves rounded away from zero.
// Sizes whose height falls outside 1..kMaxWatermarkPixelSize are refused with
// EConvertError "'%s' is not a valid integer value" showing sizeText.
int WatermarkPixelSize(const std::string& sizeText, std::int32_t points, int pixelsPerInch);

// The font: the face cut to 31 characters ("Default" in any case is the platform's
// user-interface face), the em height in pixels, bold or normal weight, italic or upright,
// no underline or strike-out.
QFont WatermarkFont(const std::string& faceName, int pixelSize, bool bold, bool italic);

// Size of the tile for a text: its advance width + 20 by the font's ascent + descent + 5.
struct TTextTileLayout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    int ascent = 0;
};
TTextTileLayout MeasureTextTile(const QFont& font, const QString& text);

// Draws the tile's columns from firstColumn to its right edge (the whole tile for 0):
// white, with the text's cell at (10, 5) in the colour 0x00BBGGRR.
TRgbBitmap RenderTextTile(const QFont& font, TColor color, const QString& text, const TTextTileLayout& layout,
                          std::int64_t firstColumn);

}  // namespace galerie
