// The command line's settings: the parsed options, read at every use like the window's
// controls (they simply never change during a run).
#pragma once

#include "cli/options.h"
#include "gallery/gallery_settings.h"

namespace galerie::cli {

class TCliSettings : public TGallerySettings {
public:
    explicit TCliSettings(const TCliOptions& options) : o_(options) {}

    std::string OutputFolder() override { return o_.outputFolder; }
    std::string ImageFolder() override { return o_.imageFolder; }
    std::string NamePrefix() override { return o_.namePrefix; }
    std::string PreviewMaxWidthText() override { return o_.previewMaxWidth; }
    std::string PreviewMaxHeightText() override { return o_.previewMaxHeight; }
    std::string ImageMaxWidthText() override { return o_.imageMaxWidth; }
    std::string ImageMaxHeightText() override { return o_.imageMaxHeight; }
    std::string PreviewsPerRowText() override { return o_.previewsPerRow; }
    std::string WatermarkFontSizeText() override { return o_.watermarkFontSize; }
    int HeaderLineCount() override { return static_cast<int>(o_.headerLines.size()); }
    std::string HeaderLine(int i) override { return Line(o_.headerLines, i); }
    int FooterLineCount() override { return static_cast<int>(o_.footerLines.size()); }
    std::string FooterLine(int i) override { return Line(o_.footerLines, i); }
    bool DateCaptions() override { return o_.dateCaptions; }
    bool RotateByExif() override { return o_.rotateByExif; }
    TOrientationMode OrientationMode() override { return o_.orientationMode; }
    bool EnlargeSmallPhotographs() override { return o_.enlargeSmall; }
    TColourMode ColourMode() override { return o_.colourMode; }
    bool FixedDuringRun() override { return true; }  // the options never change in a run
    std::string PageTheme() override { return o_.pageTheme; }
    bool HiDpi() override { return o_.hiDpi; }
    std::string WatermarkText() override { return o_.watermarkText; }
    std::string WatermarkPicture() override { return o_.watermarkPicture; }
    int WatermarkVisibility() override { return o_.watermarkVisibility; }
    std::string WatermarkFontName() override { return o_.watermarkFontName; }
    bool WatermarkBold() override { return o_.watermarkBold; }
    bool WatermarkItalic() override { return o_.watermarkItalic; }
    TColor WatermarkColor() override { return o_.watermarkColor; }

private:
    static std::string Line(const std::vector<std::string>& lines, int i);
    const TCliOptions& o_;
};

}  // namespace galerie::cli
