// The size of an image the run has written, read from its JPEG header: the modern page
// gives every preview its size, and an update that kept the image must not decode it.
#pragma once

#include <optional>
#include <string>

#include "platform/jpeg_frame_size.h"

namespace galerie {

// The frame size of the JPEG file at `path`; nothing when it is not there, is no regular
// file or has no readable frame header. Below the run's write territory the file is
// reached from the folder's descriptor without following a link, as every other access.
std::optional<TFrameSize> OutputImageSize(const std::string& path);

}  // namespace galerie
