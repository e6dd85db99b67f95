// What every setting starts as, and the images written for each photograph: the one place
// that the window, the command line, the tests and the page writer take them from.
#pragma once

#include <cstdint>
#include <span>

#include "gallery/gallery_settings.h"

namespace galerie {

// The defaults of TGallerySettings, as their controls start. Integer settings are text,
// since that is how they are typed. OutputFolder starts as DefaultOutputFolder()
// (default_output_folder.h), the page text as DefaultHeaderLines() and
// DefaultFooterLines() (default_page_text.h).
namespace defaults {
inline constexpr const char* kImageFolder = "obr/";
inline constexpr const char* kNamePrefix = "";
inline constexpr const char* kPreviewMaxWidth = "120";
inline constexpr const char* kPreviewMaxHeight = "120";
inline constexpr const char* kImageMaxWidth = "800";
inline constexpr const char* kImageMaxHeight = "800";
inline constexpr const char* kPreviewsPerRow = "7";
inline constexpr bool kDateCaptions = false;
inline constexpr bool kRotateByExif = true;
// The window has no control for these two: it always makes the quarter turns only and
// always scales a photograph to its limit, smaller ones included.
inline constexpr TOrientationMode kOrientationMode = TOrientationMode::Quarter;
inline constexpr bool kEnlargeSmallPhotographs = true;
// Nor for this one: an embedded colour profile is dropped and the numbers kept.
inline constexpr TColourMode kColourMode = TColourMode::Ignore;
inline constexpr const char* kWatermarkText = "";
inline constexpr const char* kWatermarkPicture = "";
inline constexpr int kWatermarkVisibility = 1;  // in tenths
inline constexpr const char* kWatermarkFontName = "Courier New";
inline constexpr const char* kWatermarkFontSize = "11";
inline constexpr bool kWatermarkBold = false;
inline constexpr bool kWatermarkItalic = false;
inline constexpr TColor kWatermarkColor = 0;  // black
// Nor for this one: no images at twice the limits.
inline constexpr bool kHiDpi = false;
}  // namespace defaults

// The images of a photograph: the preview and the display image, and with HiDpi the same
// two at twice the limits for screens of more than one pixel per CSS pixel. The engine is
// told which one it makes; only the watermark's condition looks at the path's spelling, as
// it always has.
enum class TOutputKind { Preview, Display, Preview2x, Display2x };

// The names: OutputFolder + ImageFolder + stem + suffix. The page links the display image
// and shows the preview under the same names. The twice-sized ones keep the preview's
// ending ("nahled.jpg", which the watermark's condition reads) and put "@2x" before it.
inline constexpr const char* kPreviewNameSuffix = "_nahled.jpg";
inline constexpr const char* kDisplayNameSuffix = ".jpg";
inline constexpr const char* kPreview2xNameSuffix = "@2x_nahled.jpg";
inline constexpr const char* kDisplay2xNameSuffix = "@2x.jpg";

struct TOutputImage {
    TOutputKind kind;
    const char* nameSuffix;
    // The limits, read just before the conversion: the height first, then the width.
    std::int32_t (TGallerySettings::*maxHeight)();
    std::int32_t (TGallerySettings::*maxWidth)();
    // What the limits read are multiplied by.
    int scale;
    bool preview;  // made without the watermark, and shown in the page's grid

    // The limits the image is made with: the setting read now, times scale.
    std::int64_t HeightLimit(TGallerySettings& s) const { return std::int64_t{(s.*maxHeight)()} * scale; }
    std::int64_t WidthLimit(TGallerySettings& s) const { return std::int64_t{(s.*maxWidth)()} * scale; }
};

// In the order of conversion: a photograph's preview is written before its display image,
// and the display conversion takes the source that the preview decoded; with HiDpi the
// twice-sized ones follow and take it too.
inline constexpr TOutputImage kOutputImages[] = {
    {TOutputKind::Preview, kPreviewNameSuffix, &TGallerySettings::PreviewMaxHeight, &TGallerySettings::PreviewMaxWidth,
     1, true},
    {TOutputKind::Display, kDisplayNameSuffix, &TGallerySettings::ImageMaxHeight, &TGallerySettings::ImageMaxWidth, 1,
     false},
    {TOutputKind::Preview2x, kPreview2xNameSuffix, &TGallerySettings::PreviewMaxHeight,
     &TGallerySettings::PreviewMaxWidth, 2, true},
    {TOutputKind::Display2x, kDisplay2xNameSuffix, &TGallerySettings::ImageMaxHeight, &TGallerySettings::ImageMaxWidth,
     2, false},
};

// The images a run writes for each photograph: the first two, or all with HiDpi.
constexpr std::span<const TOutputImage> OutputImagesFor(bool hiDpi) {
    return std::span<const TOutputImage>(kOutputImages).first(hiDpi ? 4 : 2);
}

// The entry of kOutputImages for a kind (every kind has one).
constexpr const TOutputImage& OutputImageOf(TOutputKind kind) {
    for (const TOutputImage& image : kOutputImages)
        if (image.kind == kind) return image;
    return kOutputImages[0];
}

}  // namespace galerie
