#include "app/command_line_files.h"

#include <QFileInfo>

namespace galerie {

namespace {

// The file-name patterns of the image/jpeg type: what a file manager opens with us.
bool HasJpegSuffix(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jpe") ||
           suffix == QLatin1String("jfif");
}

// Those of the image/heic, image/heif and image/avif types: phone photographs as they come.
bool HasHeifSuffix(const QFileInfo& file) {
    const QString suffix = file.suffix().toLower();
    return suffix == QLatin1String("heic") || suffix == QLatin1String("heif") || suffix == QLatin1String("hif") ||
           suffix == QLatin1String("avif");
}

}  // namespace

QStringList JpegFilesOf(const QStringList& arguments) {
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo file(argument);
        if (file.isFile() && (HasJpegSuffix(file) || HasHeifSuffix(file))) files << file.absoluteFilePath();
    }
    return files;
}

}  // namespace galerie
