// Placeholder until the index page writer lands: writes nothing.
#include "gallery/gallery.h"

namespace galerie {

void TGallery::WriteIndexPage() {}

}  // namespace galerie
