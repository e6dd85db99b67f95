// The generate command driven through fake settings and host: files, run states, progress,
// pump points, stop requests and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/jpeg_fixtures.h"
#include "common/path_spelling.h"
#include "common/temp_dir.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

class GenerationRun : public ::testing::Test {
protected:
    void SetUp() override {
        settings.outputFolder = dir.Slash() + "out/";
        settings.previewMaxWidth = settings.previewMaxHeight = "12";
        settings.imageMaxWidth = settings.imageMaxHeight = "24";
    }
    // n small photographs made in code, 40 x 30, each a different pattern.
    void AddPhotos(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string path = dir.File("src" + std::to_string(i) + ".jpg");
            WriteWholeFile(path, test::EncodeBaseline(test::PatternBitmap(40 + i, 30)));
            host.sources.push_back(path);
        }
    }
    std::string Out(const std::string& name) { return settings.outputFolder + "obr/" + name; }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
};

TEST_F(GenerationRun, WritesPreviewAndDisplayForEveryPhotographInOrder) {
    AddPhotos(3);
    gallery.GenerateOrStop();
    for (const char* stem : {"001", "002", "003"}) {
        EXPECT_TRUE(FileExists(Out(std::string(stem) + "_nahled.jpg"))) << stem;
        EXPECT_TRUE(FileExists(Out(std::string(stem) + ".jpg"))) << stem;
    }
    EXPECT_EQ(host.state, TRunState::Stopped);
    EXPECT_EQ(host.progressMax, 2);
    // One position per photograph, then the page's one per cell of its row of 7.
    EXPECT_EQ(host.positions, (std::vector<int>{0, 1, 2, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(host.messages, (std::vector<std::string>{"  Galerie je vytvořena."}));
    EXPECT_TRUE(FileExists(settings.outputFolder + "index.htm"));
    // Pumps: one before the folders, two per photograph (start and end), one per
    // conversion after the scaling; the page (no header or footer here) one for its row
    // and one per cell.
    EXPECT_EQ(host.pumps, 1 + 3 * 2 + 3 * 2 + 1 + 7);

    TJPEGImage preview;
    preview.LoadFromFile(Out("002_nahled.jpg"));
    EXPECT_EQ(preview.Width(), 12);
    EXPECT_EQ(preview.Height(), 9);
    TJPEGImage display;
    display.LoadFromFile(Out("002.jpg"));
    EXPECT_EQ(display.Width(), 24);
    EXPECT_EQ(display.Height(), 18);  // 41 x 30 at 24/41: 17.56
}

TEST_F(GenerationRun, ReadsEachSettingAtItsMomentInItsOrder) {
    AddPhotos(1);
    gallery.GenerateOrStop();
    const std::vector<std::string> expected = {
        "OutputFolder",     "OutputFolder",     "ImageFolder",  // folder preparation
        "NamePrefix",       "PreviewMaxHeight", "PreviewMaxWidth", "OutputFolder", "ImageFolder",   "WatermarkText",
        "WatermarkPicture",  // watermark condition of the preview
        "ImageMaxHeight",   "ImageMaxWidth",    "OutputFolder",    "ImageFolder",  "WatermarkText", "WatermarkPicture",
    };
    // Orientation reads come from their own stage, and the page's follow the images.
    std::vector<std::string> own;
    for (const auto& r : settings.reads)
        if (std::find(expected.begin(), expected.end(), r) != expected.end()) own.push_back(r);
    own.resize(std::min(own.size(), expected.size()));
    EXPECT_EQ(own, expected);
}

TEST_F(GenerationRun, SettingChangedDuringARunAppliesFromItsNextRead) {
    AddPhotos(2);
    // Pump 4 follows the scaling of photograph 1's display image, whose limits were read
    // before it: the new width applies from photograph 2 on.
    host.onPump = [&](int n) {
        if (n == 4) settings.imageMaxWidth = "30";
    };
    gallery.GenerateOrStop();
    TJPEGImage first, second;
    first.LoadFromFile(Out("001.jpg"));
    second.LoadFromFile(Out("002.jpg"));
    EXPECT_EQ(first.Width(), 24);
    EXPECT_EQ(second.Width(), 30);
}

TEST_F(GenerationRun, WatermarkIsAskedForOnlyOnDisplayImages) {
    AddPhotos(1);
    settings.imageMaxWidth = settings.imageMaxHeight = "120";  // room for the text tile
    settings.watermarkText = "abc";
    gallery.GenerateOrStop();
    EXPECT_EQ(settings.ReadsOf("WatermarkVisibility"), 1);
    settings.reads.clear();
    settings.watermarkText.clear();
    gallery.GenerateOrStop();
    EXPECT_EQ(settings.ReadsOf("WatermarkVisibility"), 0);
}

TEST_F(GenerationRun, InvalidLimitEndsTheRunBeforeThePreviewStateStaysRunning) {
    AddPhotos(2);
    settings.previewMaxWidth = "abc";
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(host.state, TRunState::Running);
    EXPECT_EQ(settings.ReadsOf("PreviewMaxHeight"), 1);
    EXPECT_FALSE(FileExists(Out("001_nahled.jpg")));
    // The next press is only a stop request; the one after starts a run.
    gallery.GenerateOrStop();
    EXPECT_EQ(host.state, TRunState::Stopped);
    settings.previewMaxWidth = " 12";
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(Out("002.jpg")));
}

TEST_F(GenerationRun, StopBetweenPhotographsResetsTheBarToZero) {
    AddPhotos(3);
    // Pumps: 1 before the folders, then per photograph its start, the scaling of each of
    // its two images and its end. Pump 5 ends photograph 1; pump 6 starts photograph 2.
    host.onPump = [&](int n) {
        if (n == 5) gallery.GenerateOrStop();
    };
    EXPECT_THROW(gallery.GenerateOrStop(), EAbort);
    EXPECT_EQ(host.progressPosition, 0);
    EXPECT_EQ(host.state, TRunState::Stopped);
    EXPECT_TRUE(FileExists(Out("001.jpg")));
    EXPECT_FALSE(FileExists(Out("002_nahled.jpg")));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_FALSE(gallery.Running());
}

TEST_F(GenerationRun, StopInsideAConversionKeepsTheBarAndTheFinishedImages) {
    AddPhotos(10);
    // One pump before the folders, four per photograph (start, two scalings, end).
    const int previewPumpOfThird = 1 + 2 * 4 + 2;
    host.onPump = [&](int n) {
        if (n == previewPumpOfThird) gallery.GenerateOrStop();
    };
    EXPECT_THROW(gallery.GenerateOrStop(), EAbort);
    EXPECT_EQ(host.progressPosition, 1);
    EXPECT_EQ(host.state, TRunState::Stopped);
    EXPECT_TRUE(FileExists(Out("002.jpg")));
    EXPECT_FALSE(FileExists(Out("003_nahled.jpg")));  // the stop test comes before the write
    EXPECT_FALSE(FileExists(Out("003.jpg")));
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(GenerationRun, PressWhileAStoppedRunUnwindsIsRefused) {
    AddPhotos(3);
    int runsStarted = 0;
    host.onPump = [&](int n) {
        if (n == 5) {
            gallery.GenerateOrStop();  // stop request
            gallery.GenerateOrStop();  // would start a run inside the first one
            runsStarted = host.pumps - n;
        }
    };
    EXPECT_THROW(gallery.GenerateOrStop(), EAbort);
    EXPECT_EQ(runsStarted, 0);  // no pump happened inside the refused press
    EXPECT_EQ(host.state, TRunState::Stopped);
    EXPECT_FALSE(FileExists(Out("002_nahled.jpg")));
    // Once the old run is gone a press starts a new one.
    host.onPump = nullptr;
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(Out("003.jpg")));
}

TEST_F(GenerationRun, EntriesAddedDuringARunAreNotConverted) {
    AddPhotos(2);
    host.onPump = [&](int n) {
        if (n == 2) host.sources.push_back(host.sources[0]);
    };
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(Out("002.jpg")));
    EXPECT_FALSE(FileExists(Out("003_nahled.jpg")));
    EXPECT_EQ(host.progressMax, 1);
}

TEST_F(GenerationRun, OneEntryGivesMaximumAndPositionZero) {
    AddPhotos(1);
    gallery.GenerateOrStop();
    EXPECT_EQ(host.progressMax, 0);
    EXPECT_EQ(host.positions.at(0), 0);  // after the photograph; the page's cells follow
}

TEST_F(GenerationRun, EntryRemovedDuringTheRunIsAListError) {
    AddPhotos(2);
    host.onPump = [&](int n) {
        if (n == 5) host.sources.pop_back();
    };
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (1)");
    }
}

TEST_F(GenerationRun, FoldersAreJoinedWithoutSeparators) {
    AddPhotos(1);
    settings.outputFolder = dir.Slash() + "galerie";
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(dir.Slash() + "galerieobr/001.jpg"));

    settings.outputFolder = dir.Slash() + "flat/";
    settings.imageFolder = "";
    settings.namePrefix = "x";
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(dir.Slash() + "flat/x001.jpg"));
    EXPECT_TRUE(FileExists(dir.Slash() + "flat/x001_nahled.jpg"));
}

TEST_F(GenerationRun, EmptyOutputFolderCannotBeCreated) {
    AddPhotos(1);
    settings.outputFolder = "";
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), "Unable to create directory");
    }
}

TEST_F(GenerationRun, ConversionErrorsNameTheFile) {
    const std::string missing = dir.File("missing.jpg");
    host.sources = {missing};
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    WriteWholeFile(missing, {'n', 'o', 't'});
    try {
        gallery.GenerateOrStop();  // the state was left Running: this is a stop request
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EJPEGError& e) {
        EXPECT_STREQ(e.what(), "JPEG error #53");
    }
}

// A photograph in the list that is itself a file the run writes: the display image of the
// second photograph, or the page. The run stops with an error before that file is written,
// however the list names the photograph.
enum class TOutputFile { SecondDisplayImage, Page };
using test::TSpelling;

struct TSourceCase {
    TOutputFile output;
    TSpelling spelling;
};

std::string CaseName(const TSourceCase& c) {
    const char* outputs[] = {"SecondDisplayImage", "Page"};
    return std::string(outputs[static_cast<int>(c.output)]) + test::SpellingName(c.spelling);
}

void PrintTo(const TSourceCase& c, std::ostream* os) { *os << CaseName(c); }

class NeverOverwritesASourcePhotograph : public GenerationRun, public ::testing::WithParamInterface<TSourceCase> {};

TEST_P(NeverOverwritesASourcePhotograph, RunFailsAndThePhotographKeepsItsBytes) {
    const bool page = GetParam().output == TOutputFile::Page;
    const std::string relative = page ? "index.htm" : "obr/002.jpg";
    const std::string target = settings.outputFolder + relative;
    fs::create_directories(Out(""));
    const auto original = test::EncodeBaseline(test::PatternBitmap(40, 30));
    WriteWholeFile(target, original);

    const std::string listed = test::SpelledPath(GetParam().spelling, settings.outputFolder, relative, dir);
    AddPhotos(1);
    host.sources.push_back(listed);
    try {
        gallery.GenerateOrStop();
        FAIL() << "the run completed";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + target + "\". The file is one of the source photographs");
    }
    EXPECT_EQ(ReadWholeFile(target), original);
    EXPECT_TRUE(FileExists(Out("002_nahled.jpg")));  // the files before it were fine
    EXPECT_EQ(test::TemporaryFilesIn(settings.outputFolder), std::vector<std::string>());  // none beside the outputs
}

std::vector<TSourceCase> AllSourceCases() {
    std::vector<TSourceCase> cases;
    for (TOutputFile output : {TOutputFile::SecondDisplayImage, TOutputFile::Page})
        for (TSpelling spelling :
             {TSpelling::SamePath, TSpelling::OtherPath, TSpelling::SymbolicLink, TSpelling::LinkToALink})
            cases.push_back({output, spelling});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Spellings, NeverOverwritesASourcePhotograph, ::testing::ValuesIn(AllSourceCases()),
                         [](const ::testing::TestParamInfo<TSourceCase>& info) { return CaseName(info.param); });

TEST_F(GenerationRun, LongPanoramaFailsWithDivisionByZero) {
    const std::string path = dir.File("pano.jpg");
    WriteWholeFile(path, test::EncodeBaseline(test::PatternBitmap(400, 3)));
    host.sources = {path};
    settings.previewMaxWidth = settings.previewMaxHeight = "120";  // 120 x 1
    try {
        gallery.GenerateOrStop();
        FAIL();
    } catch (const EMathError& e) {
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
    EXPECT_FALSE(FileExists(Out("001_nahled.jpg")));
}

}  // namespace
}  // namespace galerie
