// galerie-cli exif: one record per readable file, errors reported and passed over.
#include "cli/exif_command.h"

#include <gtest/gtest.h>

#include <sstream>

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
    // Two records of "File:" plus 34 fields, a blank line between them.
    ASSERT_EQ(lines.size(), 35u + 1 + 35u);
    EXPECT_EQ(lines[0], "File: " + withExif.Path());
    EXPECT_EQ(lines[2], "Make: Canon");
    EXPECT_EQ(lines[4], "Orientation: 6");
    EXPECT_EQ(lines[7], "HasExif: true");
    EXPECT_EQ(lines[34], "BigEndian: true");
    EXPECT_EQ(lines[35], "");
    EXPECT_EQ(lines[36], "File: " + withoutExif.Path());
    EXPECT_EQ(lines[43], "HasExif: false");

    EXPECT_EQ(err.str(), "galerie-cli: " + truncated.Path() + ": Read beyond end of file\n" +
                             "galerie-cli: Cannot open file \"" + missing + "\". No such file or directory\n");
}

TEST(RunExifCommand, AllReadableIsStatusZero) {
    TFixtureFile file(TExifBuilder().Short(TDir::Ifd0, 0x0112, 1).Build());
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunExifCommand({file.Path()}, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(Lines(out.str()).size(), 35u);
}

}  // namespace
}  // namespace galerie
