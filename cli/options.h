// Command-line options of galerie-cli: every gallery setting, with the window's defaults.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "gallery/gallery_defaults.h"
#include "gallery/gallery_settings.h"
#include "gallery/page_theme.h"

namespace galerie::cli {

// Bad usage: unknown option, missing value, nothing to do. Exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCliOptions {
    std::vector<std::string> photos;  // in gallery order
    std::string outputFolder;         // with a trailing "/"
    std::string imageFolder = defaults::kImageFolder;
    std::string namePrefix = defaults::kNamePrefix;
    std::string previewMaxWidth = defaults::kPreviewMaxWidth, previewMaxHeight = defaults::kPreviewMaxHeight;
    std::string imageMaxWidth = defaults::kImageMaxWidth, imageMaxHeight = defaults::kImageMaxHeight;
    std::string previewsPerRow = defaults::kPreviewsPerRow;
    std::vector<std::string> headerLines, footerLines;
    std::string pageTheme = kClassicTheme;  // --theme
    bool dateCaptions = defaults::kDateCaptions;
    bool rotateByExif = defaults::kRotateByExif;  // --orientation none and --no-rotate turn it off
    TOrientationMode orientationMode = defaults::kOrientationMode;
    bool enlargeSmall = defaults::kEnlargeSmallPhotographs;
    bool hiDpi = defaults::kHiDpi;  // --hidpi: images at twice the limits too
    TColourMode colourMode = defaults::kColourMode;
    std::string watermarkText = defaults::kWatermarkText, watermarkPicture = defaults::kWatermarkPicture;
    int watermarkVisibility = defaults::kWatermarkVisibility;
    std::string watermarkFontName = defaults::kWatermarkFontName;
    std::string watermarkFontSize = defaults::kWatermarkFontSize;
    bool watermarkBold = defaults::kWatermarkBold, watermarkItalic = defaults::kWatermarkItalic;
    TColor watermarkColor = defaults::kWatermarkColor;
    int jobs = 0;            // 0: one per core
    bool keepGoing = false;  // a photograph that fails is left out and the run goes on
    bool quiet = false;
    bool help = false;
    bool update = false;  // redo only what differs from the last run's outputs
    bool dryRun = false;  // with update: print what would be done, change nothing
    bool adopt = false;   // with update: delete image-like files no record vouches for
    bool version = false;
};

// Parses the arguments after the program name. Throws UsageError for bad usage, a
// header, footer or list file that is not there included (cli/option_checks.h); one that
// is there but cannot be read is the platform's open error.
TCliOptions ParseOptions(const std::vector<std::string>& args);

// Czech help text.
std::string HelpText();

// "galerie-cli " and the version of the build, one line.
std::string VersionText();

// "#RRGGBB" (or "RRGGBB") as 0x00BBGGRR.
TColor ParseColor(const std::string& text);

}  // namespace galerie::cli
