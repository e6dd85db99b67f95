#include "gallery/output_image_size.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/folder_beneath.h"

namespace galerie {

std::optional<TFrameSize> OutputImageSize(const std::string& path) {
    if (const TFolderBeneath* territory = WriteTerritory())
        if (const auto name = territory->NameOf(path)) {
            const TFileDescriptor file = territory->OpenRegularForReading(*name);
            return file.Get() < 0 ? std::nullopt : JpegFrameSize(file);
        }
    // Without waiting: a FIFO put in the image's place must not hold the page up.
    const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return JpegFrameSize(file);
}

}  // namespace galerie
