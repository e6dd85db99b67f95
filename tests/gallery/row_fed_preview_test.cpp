// With settings that cannot change during the run (the command line's), a photograph's
// rows go to the resampler as they are decoded and both images come from that one decode.
// Its files must be byte for byte those of the whole-source conversion the window makes,
// also when something changes between the two images, and the whole decoded photograph
// must never be in memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "fuzz/jpeg_samples.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/files.h"
#include "platform/large_memory.h"
#include "resample/resample.h"

namespace galerie {
namespace {

struct TRunFiles {
    std::vector<std::uint8_t> preview, display;
    std::vector<std::string> messages;  // the run's error first, if any
    std::size_t livePeak = 0;           // the most bytes of large blocks live at once
};

// What a scenario does to the run: settings before it starts, and one step at the pump
// inside the preview's conversion (after its limits were read, before it is written).
struct TScenario {
    std::function<void(test::FakeSettings&)> configure = [](test::FakeSettings&) {};
    std::function<void(test::FakeSettings&, const std::string& source)> duringPreview;
};

// One photograph through a whole run, the settings fixed during it or not; the
// resampler on one thread, as the command line's --jobs 1 has it.
TRunFiles RunOne(const test::TempDir& dir, const std::string& run, const samples::TBytes& photograph, bool fixed,
                 const TScenario& scenario, test::FakeSettings& settings) {
    const TResampleThreadsScope oneThread(1);
    const TKeepLargeBlocks measure;  // the arena lives from here, so its peak is this run's
    test::FakeHost host;
    settings.outputFolder = dir.Slash() + run + "/";
    settings.fixedDuringRun = fixed;
    scenario.configure(settings);
    host.sources = {dir.File(run + ".jpg")};
    WriteWholeFile(host.sources[0], photograph);
    bool stepped = false;
    host.onPump = [&](int) {
        if (stepped || !scenario.duringPreview || settings.ReadsOf("PreviewMaxWidth") == 0) return;
        stepped = true;
        scenario.duringPreview(settings, host.sources[0]);
    };
    TGallery gallery(settings, host);
    TRunFiles files;
    try {
        gallery.GenerateOrStop();
    } catch (const std::exception& error) {
        files.messages.push_back(std::string("error: ") + error.what());
    }
    files.messages.insert(files.messages.end(), host.messages.begin(), host.messages.end());
    const std::string folder = settings.outputFolder + "obr/001";
    if (FileExists(folder + "_nahled.jpg")) files.preview = ReadWholeFile(folder + "_nahled.jpg");
    if (FileExists(folder + ".jpg")) files.display = ReadWholeFile(folder + ".jpg");
    files.livePeak = LargeMemoryUse().livePeak;
    return files;
}

TRunFiles RunOne(const test::TempDir& dir, const std::string& run, const samples::TBytes& photograph, bool fixed,
                 const TScenario& scenario = {}) {
    test::FakeSettings settings;
    return RunOne(dir, run, photograph, fixed, scenario, settings);
}

void ExpectSameFiles(const TRunFiles& rowFed, const TRunFiles& whole) {
    EXPECT_TRUE(rowFed.preview == whole.preview) << "preview";
    EXPECT_TRUE(rowFed.display == whole.display) << "display";
    EXPECT_EQ(rowFed.messages, whole.messages);
}

samples::TBytes Turned(const samples::TBytes& jpeg, std::uint16_t code) {
    samples::TBytes out = jpeg;
    const auto app1 = test::ExifApp1(test::ExifFields::Orientation(code));
    out.insert(out.begin() + 2, app1.begin(), app1.end());
    return out;
}

TEST(RowFedPreview, GivesTheFilesOfTheWholeSourceForEveryKindOfPhotograph) {
    struct Case {
        const char* what;
        samples::TBytes photograph;
        std::function<void(test::FakeSettings&)> configure;
    };
    const auto none = [](test::FakeSettings&) {};
    const samples::TBytes landscape = samples::Encode({.width = 1000, .height = 750});
    const Case cases[] = {
        {"sequential landscape", landscape, none},
        {"progressive", samples::Encode({.width = 900, .height = 600, .progressive = true}), none},
        {"greyscale portrait", samples::Encode({.width = 500, .height = 820, .components = 1}), none},
        {"height not a multiple of 16 rows", samples::Encode({.width = 777, .height = 333}), none},
        {"small, kept at its size", samples::Encode({.width = 90, .height = 60}),
         [](test::FakeSettings& s) { s.enlargeSmall = false; }},
        {"small, enlarged", samples::Encode({.width = 90, .height = 60}),
         [](test::FakeSettings& s) { s.enlargeSmall = true; }},
        {"a preview of 1 pixel's height", samples::Encode({.width = 900, .height = 6}), none},
        {"orientation 6 with turning off", Turned(landscape, 6), none},
        {"orientation 6 with turning on", Turned(landscape, 6), [](test::FakeSettings& s) { s.rotateByExif = true; }},
        {"orientation 8, progressive", Turned(samples::Encode({.width = 700, .height = 333, .progressive = true}), 8),
         [](test::FakeSettings& s) { s.rotateByExif = true; }},
        {"orientation 5, all codes followed", Turned(landscape, 5),
         [](test::FakeSettings& s) {
             s.rotateByExif = true;
             s.orientationMode = TOrientationMode::All;
         }},
        {"orientation 7, all codes followed", Turned(samples::Encode({.width = 333, .height = 500}), 7),
         [](test::FakeSettings& s) {
             s.rotateByExif = true;
             s.orientationMode = TOrientationMode::All;
         }},
        {"orientation 3, all codes followed", Turned(landscape, 3),
         [](test::FakeSettings& s) {
             s.rotateByExif = true;
             s.orientationMode = TOrientationMode::All;
         }},
        {"display limits of 0", landscape, [](test::FakeSettings& s) { s.imageMaxWidth = s.imageMaxHeight = "0"; }},
        {"display limit not a number", landscape, [](test::FakeSettings& s) { s.imageMaxWidth = "abc"; }},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TScenario scenario{c.configure, {}};
        ExpectSameFiles(RunOne(dir, "fed", c.photograph, true, scenario),
                        RunOne(dir, "whole", c.photograph, false, scenario));
    }
}

TEST(RowFedPreview, NeverHoldsTheWholeDecodedPhotograph) {
    // 2400 x 1800 pixels: a 13 MB bitmap, a large block of the arena when decoded whole;
    // a quarter turn needs a second one for the turned copy.
    const samples::TBytes photograph = samples::Encode({.width = 2400, .height = 1800});
    const std::size_t bitmapBytes = std::size_t{2400} * 1800 * 3;
    const TScenario turning{[](test::FakeSettings& s) { s.rotateByExif = true; }, {}};
    const std::pair<const char*, samples::TBytes> photographs[] = {{"as decoded", photograph},
                                                                   {"turned", Turned(photograph, 6)}};
    for (const auto& [what, bytes] : photographs) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        const TRunFiles whole = RunOne(dir, "whole", bytes, false, turning);
        const TRunFiles rowFed = RunOne(dir, "fed", bytes, true, turning);
        ExpectSameFiles(rowFed, whole);
        EXPECT_GE(whole.livePeak, bitmapBytes);
        EXPECT_LT(rowFed.livePeak, bitmapBytes / 2);
    }
}

TEST(RowFedPreview, DisplayLimitsChangedBeforeTheDisplayImageAreTheOnesUsed) {
    const TScenario scenario{[](test::FakeSettings&) {},
                             [](test::FakeSettings& s, const std::string&) { s.imageMaxWidth = "500"; }};
    const samples::TBytes photograph = samples::Encode({.width = 1000, .height = 750});
    test::TempDir dir;
    const TRunFiles rowFed = RunOne(dir, "fed", photograph, true, scenario);
    ExpectSameFiles(rowFed, RunOne(dir, "whole", photograph, false, scenario));
    TJPEGImage display;
    display.LoadFromBytes(rowFed.display);
    EXPECT_EQ(display.Width(), 500);
}

TEST(RowFedPreview, ASourceReplacedBetweenTheImagesIsDecodedAgain) {
    const samples::TBytes replacement = samples::Encode({.width = 640, .height = 960, .quality = 90});
    const TScenario scenario{
        [](test::FakeSettings&) {},
        [&](test::FakeSettings&, const std::string& source) { WriteWholeFile(source, replacement); }};
    const samples::TBytes photograph = samples::Encode({.width = 1000, .height = 750});
    test::TempDir dir;
    const TRunFiles rowFed = RunOne(dir, "fed", photograph, true, scenario);
    ExpectSameFiles(rowFed, RunOne(dir, "whole", photograph, false, scenario));
    TJPEGImage display;
    display.LoadFromBytes(rowFed.display);
    EXPECT_EQ(display.Height(), 800);  // the portrait replacement's
}

// Settings whose turning switches on after its first reading: as if the photograph's
// orientation record changed between the look before the decode and the reading after.
class TurningOnAfterFirstLook : public test::FakeSettings {
public:
    bool RotateByExif() override {
        const bool first = ReadsOf("RotateByExif") == 0;
        FakeSettings::RotateByExif();
        return !first;
    }
};

TEST(RowFedPreview, ATurnDecidedAfterTheDecodeIsMadeFromTheWholeSource) {
    const samples::TBytes photograph = Turned(samples::Encode({.width = 1000, .height = 750}), 6);
    test::TempDir dir;
    TurningOnAfterFirstLook switching;
    const TRunFiles rowFed = RunOne(dir, "fed", photograph, true, {}, switching);
    test::FakeSettings turning;
    turning.rotateByExif = true;
    ExpectSameFiles(rowFed, RunOne(dir, "whole", photograph, false, {}, turning));
    TJPEGImage preview;
    preview.LoadFromBytes(rowFed.preview);
    EXPECT_EQ(preview.Height(), 120);  // turned to portrait
}

}  // namespace
}  // namespace galerie
