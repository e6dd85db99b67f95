// A HEIF photograph inside a run: the command line's row-fed preview and the window's
// whole-source conversion give the same files byte for byte, the EXIF turn setting never
// turns a HEIF file, and its outputs are sequential JPEGs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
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

}  // namespace
}  // namespace galerie
