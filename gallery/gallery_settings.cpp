/*
 * Answers the settings that a front end may leave alone with fixed defaults; the pure virtual
 * getters it must supply itself.
 */
#include "gallery/gallery_settings.h"

#include "gallery/gallery_defaults.h"
#include "gallery/page_theme.h"

namespace galerie {

TOrientationMode TGallerySettings::OrientationMode() { return defaults::kOrientationMode; }

bool TGallerySettings::EnlargeSmallPhotographs() { return defaults::kEnlargeSmallPhotographs; }

TColourMode TGallerySettings::ColourMode() { return defaults::kColourMode; }

bool TGallerySettings::FixedDuringRun() { return false; }

std::string TGallerySettings::PageTheme() { return kClassicTheme; }

// False makes OutputImagesFor yield two images, not four.
bool TGallerySettings::HiDpi() { return defaults::kHiDpi; }

}  // namespace galerie
