// Placeholder until the orientation stage lands: passes the bitmap on unchanged.
#include "gallery/gallery.h"

namespace galerie {

void TGallery::CorrectOrientation(const std::string&, TRgbBitmap&) {}

}  // namespace galerie
