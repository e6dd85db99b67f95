// Settings and run host for driving the engine in tests: plain fields that tests change
// at any moment (also from inside a pump), and a log of every read in its order.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gallery/gallery_defaults.h"
#include "gallery/gallery_settings.h"
#include "gallery/page_theme.h"
#include "gallery/run_host.h"
#include "platform/errors.h"

namespace galerie::test {

class FakeSettings : public TGallerySettings {
public:
    // The window's defaults, except the output folder and an empty page text.
    std::string outputFolder = "/tmp/galerie/";
    std::string imageFolder = defaults::kImageFolder;
    std::string namePrefix = defaults::kNamePrefix;
    std::string previewMaxWidth = defaults::kPreviewMaxWidth, previewMaxHeight = defaults::kPreviewMaxHeight;
    std::string imageMaxWidth = defaults::kImageMaxWidth, imageMaxHeight = defaults::kImageMaxHeight;
    std::string previewsPerRow = defaults::kPreviewsPerRow;
    std::string watermarkFontSize = defaults::kWatermarkFontSize;
    std::vector<std::string> header, footer;
    bool dateCaptions = defaults::kDateCaptions, rotateByExif = defaults::kRotateByExif;
    TOrientationMode orientationMode = defaults::kOrientationMode;
    bool enlargeSmall = defaults::kEnlargeSmallPhotographs;
    std::string watermarkText = defaults::kWatermarkText, watermarkPicture = defaults::kWatermarkPicture;
    int watermarkVisibility = defaults::kWatermarkVisibility;
    std::string watermarkFontName = defaults::kWatermarkFontName;
    bool watermarkBold = defaults::kWatermarkBold, watermarkItalic = defaults::kWatermarkItalic;
    TColor watermarkColor = defaults::kWatermarkColor;
    // As the command line's settings say (true) or the window's (false); not logged.
    bool fixedDuringRun = false;
    // Read at each conversion's start, outside the pinned order of the others; not logged.
    TColourMode colourMode = defaults::kColourMode;
    // The page theme; not logged either: the classic page's pinned reads start after it.
    std::string pageTheme = kClassicTheme;
    // The images at twice the limits; not logged, like the theme it goes with.
    bool hiDpi = defaults::kHiDpi;

    // Every getter appends its field's name here when called.
    std::vector<std::string> reads;
    long ReadsOf(const std::string& name) const { return std::count(reads.begin(), reads.end(), name); }

    std::string OutputFolder() override { return Read("OutputFolder", outputFolder); }
    std::string ImageFolder() override { return Read("ImageFolder", imageFolder); }
    std::string NamePrefix() override { return Read("NamePrefix", namePrefix); }
    std::string PreviewMaxWidthText() override { return Read("PreviewMaxWidth", previewMaxWidth); }
    std::string PreviewMaxHeightText() override { return Read("PreviewMaxHeight", previewMaxHeight); }
    std::string ImageMaxWidthText() override { return Read("ImageMaxWidth", imageMaxWidth); }
    std::string ImageMaxHeightText() override { return Read("ImageMaxHeight", imageMaxHeight); }
    std::string PreviewsPerRowText() override { return Read("PreviewsPerRow", previewsPerRow); }
    std::string WatermarkFontSizeText() override { return Read("WatermarkFontSize", watermarkFontSize); }
    int HeaderLineCount() override { return Read("HeaderLineCount", static_cast<int>(header.size())); }
    std::string HeaderLine(int i) override { return Line("HeaderLine", header, i); }
    int FooterLineCount() override { return Read("FooterLineCount", static_cast<int>(footer.size())); }
    std::string FooterLine(int i) override { return Line("FooterLine", footer, i); }
    bool DateCaptions() override { return Read("DateCaptions", dateCaptions); }
    bool RotateByExif() override { return Read("RotateByExif", rotateByExif); }
    TOrientationMode OrientationMode() override { return Read("OrientationMode", orientationMode); }
    bool EnlargeSmallPhotographs() override { return Read("EnlargeSmallPhotographs", enlargeSmall); }
    std::string WatermarkText() override { return Read("WatermarkText", watermarkText); }
    std::string WatermarkPicture() override { return Read("WatermarkPicture", watermarkPicture); }
    int WatermarkVisibility() override { return Read("WatermarkVisibility", watermarkVisibility); }
    std::string WatermarkFontName() override { return Read("WatermarkFontName", watermarkFontName); }
    bool WatermarkBold() override { return Read("WatermarkBold", watermarkBold); }
    bool WatermarkItalic() override { return Read("WatermarkItalic", watermarkItalic); }
    TColor WatermarkColor() override { return Read("WatermarkColor", watermarkColor); }
    bool FixedDuringRun() override { return fixedDuringRun; }
    TColourMode ColourMode() override { return colourMode; }
    std::string PageTheme() override { return pageTheme; }
    bool HiDpi() override { return hiDpi; }

private:
    template <typename T>
    T Read(const char* name, const T& value) {
        reads.emplace_back(name);
        return value;
    }
    std::string Line(const char* name, const std::vector<std::string>& lines, int i) {
        reads.emplace_back(name);
        if (i < 0 || i >= static_cast<int>(lines.size())) throw ListIndexOutOfBounds(i);
        return lines[static_cast<std::size_t>(i)];
    }
};

class FakeHost : public TRunHost {
public:
    std::vector<std::string> sources;
    TRunState state = TRunState::Idle;
    int progressMax = -100, progressPosition = -100;
    std::vector<int> positions;  // every position set, in order
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    int pumps = 0;
    int dpi = 96;
    // Called at every pump with the pump's number (from 1): tests press buttons,
    // change settings or edit the list here.
    std::function<void(int)> onPump;

    int SourceCount() override { return static_cast<int>(sources.size()); }
    std::string SourceAt(int i) override {
        if (i < 0 || i >= SourceCount()) throw ListIndexOutOfBounds(i);
        return sources[static_cast<std::size_t>(i)];
    }
    TRunState RunState() override { return state; }
    void SetRunState(TRunState s) override { state = s; }
    void SetProgressMax(int m) override { progressMax = m; }
    void SetProgressPosition(int p) override {
        progressPosition = p;
        positions.push_back(p);
    }
    void Pump() override {
        ++pumps;
        if (onPump) onPump(pumps);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    int ScreenPixelsPerInch() override { return dpi; }
};

}  // namespace galerie::test
