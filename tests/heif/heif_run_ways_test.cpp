// A HEIF photograph inside a run: the command line's row-fed preview and the window's
// whole-source conversion give the same files byte for byte, the EXIF turn setting never
// turns a HEIF file, its outputs are sequential JPEGs, and colours described by nclx code
// points convert to sRGB as a profile's do.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "common/colour_profiles.h"
#include "common/temp_dir.h"
#include "gallery/colour_run.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "heif/heif_fixtures.h"
#include "platform/files.h"
#include "resample/resample.h"

namespace galerie {
namespace {

struct TRunFiles {
    std::vector<std::uint8_t> preview, display;
    std::string error;
    std::vector<std::string> warnings;
};

// One photograph through a whole run on one resampler thread, the settings fixed during it
// (the command line's row-fed way) or not (the window's whole source).
TRunFiles RunOne(const test::TempDir& dir, const std::string& run, const std::string& source, bool fixed,
                 const std::function<void(test::FakeSettings&)>& configure) {
    const TResampleThreadsScope oneThread(1);
    test::FakeSettings settings;
    test::FakeHost host;
    settings.outputFolder = dir.Slash() + run + "/";
    settings.fixedDuringRun = fixed;
    configure(settings);
    host.sources = {source};
    TGallery gallery(settings, host);
    TRunFiles files;
    try {
        gallery.GenerateOrStop();
    } catch (const std::exception& error) {
        files.error = error.what();
    }
    files.warnings = host.warnings;
    const std::string stem = settings.outputFolder + "obr/001";
    if (FileExists(stem + "_nahled.jpg")) files.preview = ReadWholeFile(stem + "_nahled.jpg");
    if (FileExists(stem + ".jpg")) files.display = ReadWholeFile(stem + ".jpg");
    return files;
}

class HeifRunWays : public test::HeifTwinsTest {};

TEST_F(HeifRunWays, RowFedAndWholeSourceGiveTheSameFiles) {
    struct TCase {
        const char* what;
        const char* file;
        std::function<void(test::FakeSettings&)> configure;
    };
    const auto none = [](test::FakeSettings&) {};
    const auto turning = [](test::FakeSettings& s) {
        s.rotateByExif = true;
        s.orientationMode = TOrientationMode::All;
    };
    const TCase cases[] = {
        {"heic", "plain.heic", none},
        {"avif", "plain.avif", none},
        {"turned by irot, EXIF turning off", "turned.heic", none},
        {"turned by irot, EXIF turning on", "turned.heic", turning},
        {"EXIF 6 without irot, turning on", "sideways.heic", turning},
        {"Display P3 converted", "p3.heic", [](test::FakeSettings& s) { s.colourMode = TColourMode::Srgb; }},
        {"Display P3 by nclx converted", "p3-nclx.avif",
         [](test::FakeSettings& s) { s.colourMode = TColourMode::Srgb; }},
        {"small, kept at its size", "plain.heic", [](test::FakeSettings& s) { s.enlargeSmall = false; }},
    };
    test::TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TRunFiles fed = RunOne(dir, "fed", Path(c.file), true, c.configure);
        const TRunFiles whole = RunOne(dir, "whole", Path(c.file), false, c.configure);
        EXPECT_EQ(fed.error, "");
        EXPECT_EQ(whole.error, "");
        EXPECT_FALSE(fed.preview.empty());
        EXPECT_TRUE(fed.preview == whole.preview) << "preview";
        EXPECT_TRUE(fed.display == whole.display) << "display";
    }
}

// The EXIF orientation of a HEIF file is never a turn: with turning on, a file whose record
// says 6 but whose boxes do not turn it comes out as stored, as with turning off; its JPEG
// twin is turned.
TEST_F(HeifRunWays, TheExifTurnSettingLeavesHeifFilesAsTheyAre) {
    test::TempDir dir;
    const auto turning = [](test::FakeSettings& s) { s.rotateByExif = true; };
    const auto still = [](test::FakeSettings& s) { s.rotateByExif = false; };
    const TRunFiles on = RunOne(dir, "on", Path("sideways.heic"), false, turning);
    const TRunFiles off = RunOne(dir, "off", Path("sideways.heic"), false, still);
    ASSERT_EQ(on.error, "");
    EXPECT_TRUE(on.display == off.display);
    const TRunFiles jpeg = RunOne(dir, "jpeg", Path("sideways.jpg"), false, turning);
    ASSERT_EQ(jpeg.error, "");
    TJPEGImage heifOutput, jpegOutput;
    heifOutput.LoadFromBytes(on.display);
    jpegOutput.LoadFromBytes(jpeg.display);
    EXPECT_LT(heifOutput.Width(), heifOutput.Height()) << "stored portrait, left so";
    EXPECT_GT(jpegOutput.Width(), jpegOutput.Height()) << "the JPEG twin turned upright";
    EXPECT_FALSE(heifOutput.ProgressiveEncoding());
}

std::function<void(test::FakeSettings&)> Mode(TColourMode mode) {
    return [mode](test::FakeSettings& s) { s.colourMode = mode; };
}

// A file without an ICC profile whose nclx says Display P3: under srgb each band shows the
// colour its numbers mean in Display P3, within the bounds of the JPEG colour tests (a
// CIEDE2000 of 1.5 on the display image and 2.0 on the preview in sRGB's gamut, 1.0 from
// Little CMS's own result outside it); the numbers are those ignore leaves, read at the same
// places of its outputs. keep has no ICC profile to embed and gives ignore's files.
TEST_F(HeifRunWays, NclxDisplayP3ConvertsAsLittleCmsDoes) {
    test::TempDir dir;
    const TRunFiles ignored = RunOne(dir, "ignore", Path("p3-nclx.avif"), false, Mode(TColourMode::Ignore));
    const TRunFiles converted = RunOne(dir, "srgb", Path("p3-nclx.avif"), false, Mode(TColourMode::Srgb));
    const TRunFiles kept = RunOne(dir, "keep", Path("p3-nclx.avif"), false, Mode(TColourMode::Keep));
    ASSERT_EQ(converted.error, "");
    EXPECT_TRUE(converted.warnings.empty());
    EXPECT_TRUE(kept.display == ignored.display && kept.preview == ignored.preview) << "keep embedded something";

    const test::Profile p3 = test::DisplayP3Profile();
    const test::Profile srgb = test::SrgbProfile();
    const std::tuple<const char*, double, const std::vector<std::uint8_t>*, const std::vector<std::uint8_t>*> images[] =
        {{"preview", 2.0, &ignored.preview, &converted.preview},
         {"display", 1.5, &ignored.display, &converted.display}};
    for (const auto& [image, limit, before, after] : images) {
        const TRgbBitmap meantImage = test::Decoded(*before), shownImage = test::Decoded(*after);
        for (int i = 0; i < static_cast<int>(std::size(test::kBands)); ++i) {
            const test::Band& band = test::kBands[i];
            SCOPED_TRACE(std::string(image) + " " + band.name);
            const auto meant = test::BandCentre(meantImage, i);
            const auto shown = test::BandCentre(shownImage, i);
            const cmsCIELab shownLab = test::LabOf(srgb.get(), shown.data());
            if (band.inSrgbGamut) {
                const cmsCIELab meantLab = test::LabOf(p3.get(), meant.data());
                EXPECT_LE(cmsCIE2000DeltaE(&meantLab, &shownLab, 1, 1, 1), limit);
            } else {
                const auto lcms = test::LcmsSrgb(p3.get(), meant);
                const cmsCIELab lcmsLab = test::LabOf(srgb.get(), lcms.data());
                EXPECT_LE(cmsCIE2000DeltaE(&lcmsLab, &shownLab, 1, 1, 1), 1.0);
            }
            const cmsCIELab unconvertedLab = test::LabOf(srgb.get(), meant.data());
            if (std::string(band.name) != "grey") {
                EXPECT_GT(cmsCIE2000DeltaE(&unconvertedLab, &shownLab, 1, 1, 1), 1.0);
            }
        }
    }
}

// Code points that say sRGB (or nothing) give ignore's files byte for byte under srgb and
// keep; ones that cannot be used are left out with a warning that names the photograph.
TEST_F(HeifRunWays, NclxOfSrgbOrUnusableGivesTheIgnoreFiles) {
    struct TCase {
        const char* what;
        std::uint16_t primaries, transfer;
        const char* problem;  // in the warning under srgb; none when null
    };
    const TCase cases[] = {
        {"sRGB", 1, 13, nullptr},
        {"both unspecified", 2, 2, nullptr},
        {"BT.709 primaries, transfer unspecified", 1, 2, nullptr},
        {"primaries unspecified, sRGB transfer", 2, 13, nullptr},
        {"BT.2020 with PQ", 9, 16, "transfer characteristics 16 are not supported"},
        {"HLG", 12, 18, "transfer characteristics 18 are not supported"},
        {"CIE XYZ", 10, 13, "colour primaries 10 are not supported"},
        {"reserved primaries", 3, 13, "reserved colour primaries are not supported"},
        {"reserved transfer", 12, 3, "reserved transfer characteristics are not supported"},
    };
    test::TempDir dir;
    const std::string source = dir.File("photo.avif");
    const TRunFiles ignored = RunOne(dir, "ignore", Path("bands.avif"), false, Mode(TColourMode::Ignore));
    ASSERT_EQ(ignored.error, "");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWholeFile(source, test::WithNclx(ReadWholeFile(Path("bands.avif")), c.primaries, c.transfer));
        for (const TColourMode mode : {TColourMode::Srgb, TColourMode::Keep}) {
            const TRunFiles files = RunOne(dir, "run", source, false, Mode(mode));
            EXPECT_EQ(files.error, "");
            EXPECT_TRUE(files.display == ignored.display && files.preview == ignored.preview) << "files differ";
            const bool warned = mode == TColourMode::Srgb && c.problem != nullptr;
            ASSERT_EQ(files.warnings.size(), warned ? 1u : 0u);
            if (warned) {
                EXPECT_NE(files.warnings[0].find(source), std::string::npos) << files.warnings[0];
                EXPECT_NE(files.warnings[0].find(std::string("nclx colour description cannot be used (") + c.problem),
                          std::string::npos)
                    << files.warnings[0];
            }
        }
    }
}

}  // namespace
}  // namespace galerie
