#include "gallery/text_tile.h"

#include <cstdlib>

#include <QColor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/errors.h"

namespace galerie {

namespace {

constexpr int kMarginX = 10;
constexpr int kMarginTop = 5;

}  // namespace

int WatermarkPixelSize(const std::string& sizeText, std::int32_t points, int pixelsPerInch) {
    const std::int64_t scaled = static_cast<std::int64_t>(points) * pixelsPerInch;
    const std::int64_t magnitude = (std::llabs(scaled) * 2 + 72) / 144;  // |scaled| / 72, half away from zero
    const std::int64_t pixels = scaled < 0 ? -magnitude : magnitude;
    if (pixels < 1 || pixels > kMaxWatermarkPixelSize) throw NotAnInteger(sizeText);
    return static_cast<int>(pixels);
}

QFont WatermarkFont(const std::string& faceName, int pixelSize, bool bold, bool italic) {
    if (!qGuiApp) throw Exception("The watermark text needs the graphical application object");
    QString face = QString::fromUtf8(faceName);
    if (face.size() > kMaxFaceNameLength) face.truncate(kMaxFaceNameLength);
    if (face.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0)
        face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

TTextTileLayout MeasureTextTile(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    TTextTileLayout layout;
    layout.width = std::int64_t{metrics.horizontalAdvance(text)} + 2 * kMarginX;
    layout.height = std::int64_t{metrics.ascent()} + metrics.descent() + kMarginTop;
    layout.ascent = metrics.ascent();
    return layout;
}

TRgbBitmap RenderTextTile(const QFont& font, TColor color, const QString& text, const TTextTileLayout& layout,
                          std::int64_t firstColumn) {
    const std::int64_t width = layout.width - firstColumn;
    if (width <= 0 || layout.height <= 0) return {};
    if (width > TRgbBitmap::kMaxPixels / layout.height) throw EOutOfResources("Bitmap too large");
    QImage image(static_cast<int>(width), static_cast<int>(layout.height), QImage::Format_RGB32);
    if (image.isNull()) throw EOutOfResources(kOutOfMemory);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        painter.setBackgroundMode(Qt::OpaqueMode);  // the text cell's ground is white
        painter.setBackground(Qt::white);
        painter.translate(-static_cast<double>(firstColumn), 0.0);
        painter.drawText(QPointF(kMarginX, kMarginTop + layout.ascent), text);
    }
    TRgbBitmap tile(image.width(), image.height(), TPixelInit::Unspecified);  // every pixel set below
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = tile.ScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            out[x * 3 + 0] = static_cast<std::uint8_t>(qBlue(in[x]));
            out[x * 3 + 1] = static_cast<std::uint8_t>(qGreen(in[x]));
            out[x * 3 + 2] = static_cast<std::uint8_t>(qRed(in[x]));
        }
    }
    return tile;
}

}  // namespace galerie
