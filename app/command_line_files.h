// Photographs named on the window program's command line (a file manager passes the files
// it opens with Galerie this way): the same kind of file the open dialog offers.
#pragma once

#include <QStringList>

namespace galerie {

// The arguments that name existing regular files with a JPEG name (.jpg, .jpeg, .jpe,
// .jfif in any case) or a HEIF one (.heic, .heif, .hif, .avif), as full paths, in the
// order given; the others are left out.
QStringList JpegFilesOf(const QStringList& arguments);

}  // namespace galerie
