// The image folder must be a real folder of the output folder. A symbolic link there (one
// that someone with write access to a shared output folder can plant) would send every
// image into the link's target, replacing files of the same names, so a run refuses it
// before it writes anything.
#pragma once

#include <string>

#include "platform/errors.h"

namespace galerie {

// The image folder, or a folder on its way below the output folder, is a symbolic link.
class ELinkedImageFolder : public Exception {
public:
    using Exception::Exception;
};

// Throws ELinkedImageFolder naming the first link on the image folder's way; nothing when
// the output folder does not exist yet or the way holds no link. The image folder's parts
// are looked at up to the first ".." (beyond it the folder is not the output folder's).
void RefuseLinkedImageFolder(const std::string& outputFolder, const std::string& imageFolder);

}  // namespace galerie
