// The watermark stage: a text line or a JPEG picture blended into the bottom-right
// corner of a display image.
#include <algorithm>
#include <cstdint>

#include "gallery/gallery.h"
#include "gallery/text_tile.h"
#include "gallery/watermark_blend.h"
#include "platform/errors.h"
#include "platform/jpeg_image.h"

namespace galerie {

namespace {

// Distance of the tile from the image's right and bottom edges.
constexpr std::int64_t kEdgeDistance = 10;

}  // namespace

void TGallery::AddWatermark(TRgbBitmap& bitmap, const std::string& text, float visibility) {
    // The font is set up first, also when a picture will take the text's place, so a bad
    // font size fails either way.
    const std::string faceName = Settings().WatermarkFontName();
    const std::string sizeText = Settings().WatermarkFontSizeText();
    const int pixelSize = WatermarkPixelSize(sizeText, StrToInt(sizeText), Host().ScreenPixelsPerInch());
    const bool bold = Settings().WatermarkBold();
    const bool italic = Settings().WatermarkItalic();
    const TColor color = Settings().WatermarkColor();
    const QFont font = WatermarkFont(faceName, pixelSize, bold, italic);
    const QString line = QString::fromUtf8(text);
    const TTextTileLayout layout = MeasureTextTile(font, line);

    // The picture replaces the text only when no text is set; it is read anew each time.
    TRgbBitmap picture;
    bool usePicture = false;
    if (const std::string path = Settings().WatermarkPicture(); !path.empty() && Settings().WatermarkText().empty()) {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(path);
        jpeg.DecodeTo(picture);
        usePicture = true;
    }
    const std::int64_t tileWidth = usePicture ? picture.Width() : layout.width;
    const std::int64_t tileHeight = usePicture ? picture.Height() : layout.height;

    const std::int64_t top = bitmap.Height() - tileHeight - kEdgeDistance;
    const std::int64_t left = bitmap.Width() - tileWidth - kEdgeDistance;
    if (top < 0) throw EInvalidGraphicOperation(kScanLineOutOfRange);  // before any pixel changes

    if (usePicture) {
        BlendTile(bitmap, picture, left, top, visibility);
        return;
    }
    // A tile wider than the image allows is clipped at the image's left edge; only the
    // columns that land on the image are drawn, so a long text costs no more than that.
    const std::int64_t hidden = std::max<std::int64_t>(0, -left);
    if (hidden >= tileWidth) return;
    const TRgbBitmap tile = RenderTextTile(font, color, line, layout, hidden);
    BlendTile(bitmap, tile, left + hidden, top, visibility);
}

}  // namespace galerie
