#include "app/preview_picture.h"

#include <algorithm>
#include <cctype>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

QImage LoadJpeg(const std::string& path) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    TRgbBitmap bitmap;
    jpeg.DecodeTo(bitmap);
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
    if (image.isNull() && bitmap.Width() > 0) throw EOutOfResources("Out of system resources");
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* source = bitmap.ScanLine(y);  // blue, green, red
        std::uint8_t* target = image.scanLine(y);         // red, green, blue
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
            target[x * 3 + 0] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3 + 0];
        }
    }
    return image;
}

// Bitmaps and icons: the file is read whole (naming it in the message when it cannot be
// opened), then decoded as the kind its extension names, whatever its content says.
QImage LoadWithQt(const std::string& path, const char* format, const char* invalidMessage) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull()) throw EInvalidGraphic(invalidMessage);
    return image;
}

}  // namespace

std::string PictureExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

QImage LoadPreviewPicture(const std::string& path) {
    const std::string extension = PictureExtension(path);
    const std::string kind = Lower(extension);
    if (kind == "jpg" || kind == "jpeg") return LoadJpeg(path);
    // The JPEG image class decodes HEIF files too, recognised by their contents.
    if (kind == "heic" || kind == "heif" || kind == "hif" || kind == "avif") return LoadJpeg(path);
    if (kind == "bmp") return LoadWithQt(path, "bmp", "Bitmap image is not valid");
    if (kind == "ico") return LoadWithQt(path, "ico", "Icon image is not valid");
    if (kind == "emf" || kind == "wmf") {
        TBinaryFile file(path);  // a file that cannot be opened says so first
        throw EInvalidGraphic("Metafile pictures cannot be shown on this system");
    }
    throw EInvalidGraphic(FormatMessage("Unknown picture file extension (.%s)", {extension}));
}

}  // namespace galerie
