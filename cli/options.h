// Command-line options of galerie-cli: every gallery setting, with the window's defaults.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "gallery/gallery_settings.h"

namespace galerie::cli {

// Bad usage: unknown option, missing value, nothing to do. Exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCliOptions {
    std::vector<std::string> photos;  // in gallery order
    std::string outputFolder;         // with a trailing "/"
    std::string imageFolder = "obr/";
    std::string namePrefix;
    std::string previewMaxWidth = "120", previewMaxHeight = "120";
    std::string imageMaxWidth = "800", imageMaxHeight = "800";
    std::string previewsPerRow = "7";
    std::vector<std::string> headerLines, footerLines;
    bool dateCaptions = false;
    bool rotateByExif = true;  // --orientation none and --no-rotate turn it off
    TOrientationMode orientationMode = TOrientationMode::Quarter;
    bool enlargeSmall = true;
    std::string watermarkText, watermarkPicture;
    int watermarkVisibility = 1;
    std::string watermarkFontName = "Courier New";
    std::string watermarkFontSize = "11";
    bool watermarkBold = false, watermarkItalic = false;
    TColor watermarkColor = 0;  // black
    int jobs = 0;               // 0: one per core
    bool keepGoing = false;     // a photograph that fails is left out and the run goes on
    bool quiet = false;
    bool help = false;
    bool update = false;  // redo only what differs from the last run's outputs
    bool dryRun = false;  // with update: print what would be done, change nothing
    bool version = false;
};

// Parses the arguments after the program name. Throws UsageError for bad usage;
// a header or footer file that cannot be read is the platform's open error.
TCliOptions ParseOptions(const std::vector<std::string>& args);

// Czech help text.
std::string HelpText();

// "galerie-cli " and the version of the build, one line.
std::string VersionText();

// "#RRGGBB" (or "RRGGBB") as 0x00BBGGRR.
TColor ParseColor(const std::string& text);

}  // namespace galerie::cli
