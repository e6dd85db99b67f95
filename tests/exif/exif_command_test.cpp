// galerie-cli exif: one record per readable file, errors reported and passed over.
#include "cli/exif_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "common/colour_profiles.h"
#include "exif/exif.h"
#include "exif/exif_print.h"
#include "exif_builder.h"

namespace galerie {
namespace {

using test::TDir;
using test::TExifBuilder;
using test::TFixtureFile;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PrintExif, EveryFieldInDeclarationOrderWithCodesAsNumbers) {
    TExif exif;
    exif.Make = "Canon";
    exif.Orientation = 6;
    exif.OrientationText = "Rotated 90 right";
    exif.HasExif = true;
    exif.ISOSpeedRatings = 400;
    exif.PixelYDimension = -1;
    exif.ExifIfdOffset = 0xFFFFFFFFu;
    std::ostringstream out;
    PrintExif(exif, out);
    const std::vector<std::string> expected = {
        "ImageDescription: ",
        "Make: Canon",
        "Model: ",
        "Orientation: 6",
        "OrientationText: Rotated 90 right",
        "Copyright: ",
        "HasExif: true",
        "DateTime: ",
        "DateTimeOriginal: ",
        "DateTimeDigitized: ",
        "UserComment: ",
        "ExposureTime: ",
        "FNumber: ",
        "ShutterSpeedValue: ",
        "ApertureValue: ",
        "MaxApertureValue: ",
        "ExposureProgram: 0",
        "ExposureProgramText: ",
        "PixelXDimension: 0",
        "PixelYDimension: -1",
        "XResolution: 0",
        "YResolution: 0",
        "MeteringMode: 0",
        "MeteringModeText: ",
        "LightSource: 0",
        "LightSourceText: ",
        "Flash: 0",
        "FlashText: ",
        "ISOSpeedRatings: 400",
        "Software: ",
        "Artist: ",
        "CompressedBitsPerPixel: ",
        "ExifIfdOffset: 4294967295",
        "BigEndian: false",
    };
    EXPECT_EQ(Lines(out.str()), expected);
}

TEST(RunExifCommand, RecordsForGoodFilesErrorsForBadOnesAndStatusOne) {
    TFixtureFile withExif(TExifBuilder(true).Text(TDir::Ifd0, 0x010F, "Canon").Short(TDir::Ifd0, 0x0112, 6).Build(),
                          "a.jpg");
    TFixtureFile withoutExif({0xFF, 0xD8, 0xFF, 0xDB, 0, 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xD9}, "b.jpg");
    TFixtureFile truncated({0xFF, 0xD8, 0xFF}, "c.jpg");
    const std::string missing = withExif.Path() + ".missing";

    std::ostringstream out, err;
    const int status = cli::RunExifCommand({withExif.Path(), truncated.Path(), missing, withoutExif.Path()}, out, err);
    EXPECT_EQ(status, 1);

    const std::vector<std::string> lines = Lines(out.str());
    // Two records of "File:" plus 34 fields and 2 of the colour profile, a blank line between them.
    ASSERT_EQ(lines.size(), 37u + 1 + 37u);
    EXPECT_EQ(lines[0], "File: " + withExif.Path());
    EXPECT_EQ(lines[2], "Make: Canon");
    EXPECT_EQ(lines[4], "Orientation: 6");
    EXPECT_EQ(lines[7], "HasExif: true");
    EXPECT_EQ(lines[34], "BigEndian: true");
    EXPECT_EQ(lines[35], "IccProfile: none");
    EXPECT_EQ(lines[36], "IccProfileDescription: ");
    EXPECT_EQ(lines[37], "");
    EXPECT_EQ(lines[38], "File: " + withoutExif.Path());
    EXPECT_EQ(lines[45], "HasExif: false");

    EXPECT_EQ(err.str(), "galerie-cli: " + truncated.Path() + ": Read beyond end of file\n" +
                             "galerie-cli: Cannot open file \"" + missing + "\". No such file or directory\n");
}

TEST(RunExifCommand, AllReadableIsStatusZero) {
    TFixtureFile file(TExifBuilder().Short(TDir::Ifd0, 0x0112, 1).Build());
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunExifCommand({file.Path()}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Lines(out.str()).size(), 37u);
}

test::Profile DescribedProfile(const char* description) {
    test::Profile profile = test::AdobeRgbLikeProfile();
    cmsMLU* name = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(name, "en", "US", description);
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, name);
    cmsMLUfree(name);
    return profile;
}

// The record's last two lines: whether a profile is there and what it calls itself, on one
// line whatever its description holds.
TEST(RunExifCommand, ColourProfileLinesFollowTheFields) {
    const test::Profile described = DescribedProfile("Adobe RGB (1998) compatible");
    const test::Profile twoLines = DescribedProfile("first\nsecond\tend");
    test::Profile nameless = test::AdobeRgbLikeProfile();
    cmsWriteTag(nameless.get(), cmsSigProfileDescriptionTag, nullptr);
    std::vector<std::uint8_t> damaged = test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(described.get()));
    const std::string marker("ICC_PROFILE");
    const auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
    ASSERT_NE(at, damaged.end());
    at[13] = 2;  // the set now counts two segments, of which one is there
    const struct {
        const char* name;
        std::vector<std::uint8_t> photo;
        const char* state;
        const char* description;
    } cases[] = {
        {"untagged", test::TaggedJpeg(test::BandBitmap(), {}), "none", ""},
        {"described", test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(described.get())), "present",
         "Adobe RGB (1998) compatible"},
        {"control characters", test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(twoLines.get())), "present",
         "first second end"},
        {"no description", test::TaggedJpeg(test::BandBitmap(), test::ProfileBytes(nameless.get())), "present", ""},
        {"not a profile", test::TaggedJpeg(test::BandBitmap(), std::vector<std::uint8_t>(300, 0x41)), "present", ""},
        {"damaged", damaged, "damaged", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFixtureFile file(c.photo);
        std::ostringstream out, err;
        EXPECT_EQ(cli::RunExifCommand({file.Path()}, out, err), 0);
        const std::vector<std::string> lines = Lines(out.str());
        ASSERT_EQ(lines.size(), 37u);
        EXPECT_EQ(lines[34], "BigEndian: false");
        EXPECT_EQ(lines[35], std::string("IccProfile: ") + c.state);
        EXPECT_EQ(lines[36], std::string("IccProfileDescription: ") + c.description);
    }
}

}  // namespace
}  // namespace galerie
