/*
 * Checks how an argument list becomes a TCliOptions, by calling ParseOptions inside the test
 * process instead of starting the program. The tests compare the resulting fields, or expect a
 * UsageError where the arguments cannot be used. Header, footer and list files are written to a
 * temporary folder first, because they are read during parsing. The help text is held against the
 * default constants, so that neither changes without the other.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "gallery/default_output_folder.h"
#include "gallery/default_page_text.h"
#include "gallery/gallery_defaults.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie::cli {
namespace {

// Literal values are expected here, not the constants of gallery_defaults.h. A constant changed by
// accident therefore fails this test, while StatesEachDefault reads the constants and would follow
// the change.
TEST(ParseOptions, DefaultsAreTheWindowsDefaults) {
    const TCliOptions o = ParseOptions({"a.jpg", "b.jpg"});
    EXPECT_EQ(o.photos, (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(o.outputFolder, DefaultOutputFolder());
    EXPECT_EQ(o.imageFolder, "obr/");
    EXPECT_EQ(o.previewMaxWidth, "120");
    EXPECT_EQ(o.imageMaxHeight, "800");
    EXPECT_EQ(o.previewsPerRow, "7");
    EXPECT_EQ(o.headerLines, DefaultHeaderLines());
    EXPECT_EQ(o.footerLines, DefaultFooterLines());
    EXPECT_TRUE(o.rotateByExif);
    EXPECT_EQ(o.watermarkVisibility, 1);
    EXPECT_EQ(o.watermarkFontName, "Courier New");
    EXPECT_EQ(o.watermarkFontSize, "11");
    EXPECT_EQ(o.watermarkColor, 0u);
}

// The help text states the defaults that the options start with.
TEST(HelpText, StatesEachDefault) {
    const std::string help = HelpText();
    const std::pair<const char*, std::string> options[] = {
        {"--image-folder", defaults::kImageFolder},
        {"--preview-width", defaults::kPreviewMaxWidth},
        {"--preview-height", defaults::kPreviewMaxHeight},
        {"--width", defaults::kImageMaxWidth},
        {"--height", defaults::kImageMaxHeight},
        {"--per-row", defaults::kPreviewsPerRow},
        {"--visibility", std::to_string(defaults::kWatermarkVisibility)},
        {"--font", defaults::kWatermarkFontName},
        {"--font-size", defaults::kWatermarkFontSize},
    };
    for (const auto& [option, value] : options) {
        // The six leading spaces find the option's own entry rather than a mention inside a
        // sentence, and the trailing space keeps "--font" from matching "--font-size".
        const std::size_t line = help.find(std::string("      ") + option + " ");
        ASSERT_NE(line, std::string::npos) << option;
        // Cuts out the entry's first line, so a default that wraps onto a second line fails the
        // check below. On a last line without a line break, substr simply takes the rest.
        const std::string text = help.substr(line, help.find('\n', line) - line);
        EXPECT_TRUE(text.ends_with("(výchozí " + value + ")")) << text;
    }
}

// Header and footer files split into lines as the window's text boxes do: CR LF, LF or CR.
TEST(ParseOptions, PageTextFilesSplitAtEveryKindOfLineBreak) {
    test::TempDir dir;
    // The lone CR ends "a", the CR LF pair counts as one break, so no empty line follows "b", and
    // the final LF adds no empty fourth line.
    WriteWholeFile(dir.File("f.txt"), {'a', '\r', 'b', '\r', '\n', 'c', '\n'});
    EXPECT_EQ(ParseOptions({"--footer", dir.File("f.txt"), "a.jpg"}).footerLines,
              (std::vector<std::string>{"a", "b", "c"}));
}

// Wherever the defaults test pins a value, the one given here differs, so an option that gets lost
// on the way shows up. Both spellings occur, "--name=value" and the value as the next argument.
TEST(ParseOptions, EveryOptionReachesItsSetting) {
    test::TempDir dir;
    WriteWholeFile(dir.File("h.txt"), {'<', 'a', '>', '\r', '\n', 'b', '\n'});
    // The blank line must yield no photograph, and the last name must count although no line break
    // ends it.
    WriteWholeFile(dir.File("list.txt"), {'x', '.', 'j', 'p', 'g', '\n', '\n', 'y', '.', 'j', 'p', 'g'});
    // Kept as laid out: options with their values.
    // clang-format off
    const TCliOptions o = ParseOptions({"-o", "/tmp/g", "--image-folder=img", "--preview-width", " 100",
                                        "--preview-height", "$78", "--width", "640", "--height", "480",
                                        "--per-row", "5", "--prefix", "x", "--header", dir.File("h.txt"),
                                        "--dates", "--no-rotate", "--watermark-text", "(c) me",
                                        "--visibility", "7", "--font", "Default", "--font-size", "12",
                                        "--bold", "--italic", "--color", "#FF8000", "--jobs", "3",
                                        "--quiet", "--list", dir.File("list.txt"), "--", "-dash.jpg"});
    // clang-format on
    EXPECT_EQ(o.outputFolder, "/tmp/g/");  // the separator a shell user leaves out
    EXPECT_EQ(o.imageFolder, "img/");
    EXPECT_EQ(o.previewMaxWidth, " 100");  // kept as typed: converted when read
    EXPECT_EQ(o.previewMaxHeight, "$78");
    EXPECT_EQ(o.imageMaxWidth, "640");
    EXPECT_EQ(o.imageMaxHeight, "480");
    EXPECT_EQ(o.previewsPerRow, "5");
    EXPECT_EQ(o.namePrefix, "x");
    EXPECT_EQ(o.headerLines, (std::vector<std::string>{"<a>", "b"}));
    EXPECT_TRUE(o.dateCaptions);
    EXPECT_FALSE(o.rotateByExif);
    EXPECT_EQ(o.watermarkText, "(c) me");
    EXPECT_EQ(o.watermarkVisibility, 7);
    EXPECT_EQ(o.watermarkFontName, "Default");
    EXPECT_EQ(o.watermarkFontSize, "12");
    EXPECT_TRUE(o.watermarkBold);
    EXPECT_TRUE(o.watermarkItalic);
    // #FF8000 is red FF, green 80, blue 00; with red in the lowest byte that gives 0x0080FF.
    EXPECT_EQ(o.watermarkColor, 0x0080FFu);  // 0x00BBGGRR
    EXPECT_EQ(o.jobs, 3);
    EXPECT_TRUE(o.quiet);
    // Photographs named on the command line come before those of the list, even though --list
    // stands first. After "--" a leading dash no longer makes an option, so "-dash.jpg" is a
    // photograph.
    EXPECT_EQ(o.photos, (std::vector<std::string>{"-dash.jpg", dir.File("x.jpg"), dir.File("y.jpg")}));
}

// Rotation on or off and the mode are two separate fields. "none" and --no-rotate only switch
// rotation off, so "--orientation all --no-rotate" still holds All, while a later "--orientation
// all" switches rotation on again.
TEST(ParseOptions, OrientationModesAndNoRotateLastOneWins) {
    struct Case {
        std::vector<std::string> args;
        bool rotate;
        TOrientationMode mode;
    };
    const Case cases[] = {
        {{}, true, TOrientationMode::Quarter},
        {{"--orientation", "all"}, true, TOrientationMode::All},
        {{"--orientation=quarter"}, true, TOrientationMode::Quarter},
        {{"--orientation", "none"}, false, TOrientationMode::Quarter},
        {{"--no-rotate"}, false, TOrientationMode::Quarter},
        {{"--no-rotate", "--orientation", "all"}, true, TOrientationMode::All},
        {{"--orientation", "all", "--no-rotate"}, false, TOrientationMode::All},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // Without a photograph even the empty row would throw instead of showing the defaults.
        args.push_back("a.jpg");
        const TCliOptions o = ParseOptions(args);
        EXPECT_EQ(o.rotateByExif, c.rotate) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.orientationMode, c.mode) << ::testing::PrintToString(c.args);
    }
    EXPECT_THROW(ParseOptions({"--orientation", "half", "a.jpg"}), UsageError);
}

TEST(ParseOptions, NoEnlargeKeepsSmallPhotographsSizes) {
    EXPECT_TRUE(ParseOptions({"a.jpg"}).enlargeSmall);
    EXPECT_FALSE(ParseOptions({"--no-enlarge", "a.jpg"}).enlargeSmall);
}

// A list written by an editor: a byte-order mark, CR LF, blank and whitespace-only lines,
// and paths relative to the list's own folder.
TEST(ParseOptions, PhotoListSkipsBlankLinesAndReadsPathsFromItsFolder) {
    test::TempDir dir;
    // The three escaped bytes are the byte-order mark, which must not end up in the first name. A
    // hex escape runs on over any hex digit, so a first name starting with a to f would need the
    // literal split after \xBF.
    const std::string text = "\xEF\xBB\xBFprvni.jpg\r\n\r\n  \t\r\nfotky/druhá.jpg\r\n/abs/treti.jpg\n \n";
    WriteWholeFile(dir.File("seznam.txt"), std::vector<std::uint8_t>(text.begin(), text.end()));
    // The absolute path stays as written and the others get the list's folder in front. The test
    // creates none of the photographs in that folder: ParseOptions takes names that lead to no
    // file.
    EXPECT_EQ(ParseOptions({"--list", dir.File("seznam.txt")}).photos,
              (std::vector<std::string>{dir.File("prvni.jpg"), dir.File("fotky/druhá.jpg"), "/abs/treti.jpg"}));
}

TEST(ParseOptions, ShortOptionsTakeAnAttachedValue) {
    const TCliOptions o = ParseOptions({"-j4", "-o/tmp/g", "a.jpg"});
    EXPECT_EQ(o.jobs, 4);
    EXPECT_EQ(o.outputFolder, "/tmp/g/");
    EXPECT_EQ(ParseOptions({"-j", "4", "a.jpg"}).jobs, 4);
    EXPECT_THROW(ParseOptions({"-j0", "a.jpg"}), UsageError);
    EXPECT_THROW(ParseOptions({"-qx", "a.jpg"}), UsageError);  // a flag takes no value
}

// The smallest values the checks let through, in any form the engine converts.
TEST(ParseOptions, SmallestValidValuesPass) {
    // Each number sits on its lower limit: 2 for the four sizes, 1 for the row and the font, 0 for
    // the visibility. A limit set one too high throws here, before any field is compared.
    const TCliOptions o = ParseOptions({"--width", "2", "--height", "$2", "--preview-width", " 2", "--preview-height",
                                        "+2", "--per-row", "1", "--font-size", "1", "--visibility", "0", "a.jpg"});
    EXPECT_EQ(o.imageMaxHeight, "$2");  // still kept as typed
    EXPECT_EQ(o.previewsPerRow, "1");
}

TEST(ParseOptions, BadUsageIsAUsageError) {
    // The rows with a wrong value also name a photograph, so that its absence cannot be the reason
    // for the refusal. In the --width row it comes first, as --width would otherwise take it for
    // its value.
    const std::vector<std::vector<std::string>> bad = {
        {},  // nothing to do
        {"--bogus", "a.jpg"},
        {"a.jpg", "--width"},  // missing value
        {"--visibility", "11", "a.jpg"},
        {"--jobs", "0", "a.jpg"},
        {"--color", "red", "a.jpg"},
        {"--dates=1", "a.jpg"},
    };
    for (const auto& args : bad) EXPECT_THROW(ParseOptions(args), UsageError);
    EXPECT_THROW(ParseOptions({"--header", "/no/such/file", "a.jpg"}), UsageError);
    // Help is answered without photographs, although an empty argument list is an error.
    EXPECT_TRUE(ParseOptions({"--help"}).help);
}

// The checks refuse only what cannot work: each of these is taken.
TEST(ParseOptions, ValuesJustInsideTheChecksPass) {
    // "obr/../jinam" goes one down, one up and one down again, never above the output folder, and
    // the dots of "..jana-" are just characters of a file name. 7456540 is the largest size
    // accepted while small photographs may be enlarged; --no-enlarge lifts that limit.
    const std::vector<std::vector<std::string>> good = {
        {"--image-folder", "obr/../jinam"},  // stays below the output folder
        {"--image-folder", "./obr//velke"},
        {"--image-folder", ""},  // the images beside the page
        {"--prefix", "..jana-"},
        {"--width", "7456540", "--height", "7456540"},
        {"--width", "2147483647", "--no-enlarge"},  // no photograph is made larger than it is
    };
    // Copied, not referenced, because the photograph is appended to a row of a const table.
    for (std::vector<std::string> args : good) {
        args.push_back("a.jpg");
        EXPECT_NO_THROW(ParseOptions(args)) << ::testing::PrintToString(args);
    }
}

TEST(ParseOptions, VersionNeedsNoPhotographs) {
    EXPECT_TRUE(ParseOptions({"--version"}).version);
    EXPECT_FALSE(ParseOptions({"a.jpg"}).version);
    // Like --dates, --version is a flag, so an attached value is refused rather than ignored.
    EXPECT_THROW(ParseOptions({"--version=1"}), UsageError);
}

}  // namespace
}  // namespace galerie::cli
