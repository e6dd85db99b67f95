// Placeholder until the watermark stage lands.
#include "gallery/gallery.h"

namespace galerie {

void TGallery::AddWatermark(TRgbBitmap&, const std::string&, float) {}

}  // namespace galerie
