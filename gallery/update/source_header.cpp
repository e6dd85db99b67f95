#include "gallery/update/source_header.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "exif/exif.h"
#include "platform/files.h"
#include "platform/jpeg_frame_size.h"

namespace galerie {

std::optional<TSourceHeader> ReadSourceHeader(const std::string& path) {
    // Opened without waiting, as every reader of a photograph: a FIFO put in its place
    // must not block the planning of an update.
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const std::optional<TFrameSize> size = JpegFrameSize(file);
    if (!size) return std::nullopt;
    try {
        TExif exif;
        exif.ReadFromFile(path);
        return TSourceHeader{size->width, size->height, exif.Orientation};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace galerie
