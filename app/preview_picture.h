// The window's picture loader: picks the kind of picture by the file's extension.
#pragma once

#include <string>

#include <QImage>

#include "platform/errors.h"

namespace galerie {

// A picture file that its kind's reader cannot show.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// Loads the file for the preview. By extension, without regard to letter case: "jpg" and
// "jpeg" decode with the program's JPEG class, "bmp" and "ico" with Qt's readers, "emf"
// and "wmf" (Windows metafiles) fail, since nothing on this platform draws them; any other
// extension fails with "Unknown picture file extension (.%s)". Failures are exceptions.
QImage LoadPreviewPicture(const std::string& path);

// The extension without its dot, as the file name has it ("" when there is none).
std::string PictureExtension(const std::string& path);

}  // namespace galerie
