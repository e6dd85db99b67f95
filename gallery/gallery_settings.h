// The run's view of the gallery's settings. Every getter fetches the value from its
// source at the moment of the call (the window's controls, the command line's options,
// a test's fields); nothing is copied at the start of a run, so a change made while a
// run pumps messages takes effect at its next read.
#pragma once

#include <cstdint>
#include <string>

#include "platform/str_to_int.h"

namespace galerie {

// A colour as the window keeps it: 0x00BBGGRR.
using TColor = std::uint32_t;

// What happens to a photograph's embedded ICC colour profile.
enum class TColourMode {
    Ignore,  // the numbers as decoded, the profile dropped
    Srgb,    // the numbers converted to sRGB through the profile, which is dropped
    Keep,    // the numbers as decoded, the profile embedded in both outputs
};

// Which EXIF orientation codes the orientation stage follows when RotateByExif is on.
enum class TOrientationMode {
    Quarter,  // the quarter turns only: 5 and 6 clockwise, 7 and 8 counter-clockwise
    All,      // all eight codes, the mirrors and the half turn included
};

class TGallerySettings {
public:
    virtual ~TGallerySettings() = default;

    virtual std::string OutputFolder() = 0;  // joined to what follows without a separator
    virtual std::string ImageFolder() = 0;   // relative to OutputFolder, also used in the page's links
    virtual std::string NamePrefix() = 0;

    // Integer settings as typed; the integer getters below convert them at every read.
    virtual std::string PreviewMaxWidthText() = 0;
    virtual std::string PreviewMaxHeightText() = 0;
    virtual std::string ImageMaxWidthText() = 0;
    virtual std::string ImageMaxHeightText() = 0;
    virtual std::string PreviewsPerRowText() = 0;
    virtual std::string WatermarkFontSizeText() = 0;

    // Header and footer of the page, line by line: the count is read once, each line when
    // it is written. A line that has gone throws "List index out of bounds (%d)".
    virtual int HeaderLineCount() = 0;
    virtual std::string HeaderLine(int index) = 0;
    virtual int FooterLineCount() = 0;
    virtual std::string FooterLine(int index) = 0;

    virtual bool DateCaptions() = 0;
    virtual bool RotateByExif() = 0;
    // Settings the window has no control for: it keeps their defaults (gallery_defaults.h).
    virtual TOrientationMode OrientationMode();
    virtual bool EnlargeSmallPhotographs();
    virtual TColourMode ColourMode();
    // True when no setting can change while a run goes on (the command line). The engine
    // may then read a photograph's display limits when it converts the preview, and make
    // both images from one decode of rows that never fill a whole bitmap. The window's
    // controls can change while a run pumps, so it keeps false: every setting is read
    // only at its own moment.
    virtual bool FixedDuringRun();
    // The page theme's name (page_theme.h): "modern" has the engine write the theme's own
    // cells; the window writes the classic page only.
    virtual std::string PageTheme();
    // True when every photograph also gets a preview and a display image at twice the
    // limits (gallery_defaults.h, kOutputImages), which the modern page offers to sharper
    // screens. The window has no control for it.
    virtual bool HiDpi();

    virtual std::string WatermarkText() = 0;
    virtual std::string WatermarkPicture() = 0;  // path of a JPEG file, empty when none
    virtual int WatermarkVisibility() = 0;       // 0 to 10, in tenths
    virtual std::string WatermarkFontName() = 0;
    virtual bool WatermarkBold() = 0;
    virtual bool WatermarkItalic() = 0;
    virtual TColor WatermarkColor() = 0;

    std::int32_t PreviewMaxWidth() { return StrToInt(PreviewMaxWidthText()); }
    std::int32_t PreviewMaxHeight() { return StrToInt(PreviewMaxHeightText()); }
    std::int32_t ImageMaxWidth() { return StrToInt(ImageMaxWidthText()); }
    std::int32_t ImageMaxHeight() { return StrToInt(ImageMaxHeightText()); }
    std::int32_t PreviewsPerRow() { return StrToInt(PreviewsPerRowText()); }
    std::int32_t WatermarkFontSize() { return StrToInt(WatermarkFontSizeText()); }
};

}  // namespace galerie
