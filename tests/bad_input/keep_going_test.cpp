// galerie-cli over a list with bad photographs among good ones: with --keep-going the bad
// ones are left out, named at once and at the end, and the page links the others; without
// it the run ends at the first bad one, which the message names. Each message ends with
// its Czech reason.
#include <gtest/gtest.h>

extern "C" {
#include <jerror.h>
}

#include <filesystem>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "bad_input/malformed_jpegs.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

const std::string kReadBeyondEnd = "Read beyond end of file. (poškozená data EXIF: údaj leží za koncem souboru)";
const std::string kCmykError = test::JpegError(JERR_CONVERSION_NOTIMPL) +
                               ". (nepodporovaný barevný prostor (např. CMYK): uložte fotografii v RGB)";

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

int HeightOf(const std::string& path) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    return jpeg.Height();
}

// [good, damaged EXIF, good, CMYK, good]; the good ones 40, 50 and 80 pixels wide and 30
// high, so that each display image (800 wide) tells by its height which one it came from.
class KeepGoing : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        using namespace samples;
        const TBytes good = Encode({.width = 40, .height = 30});
        const std::vector<TBytes> photos = {
            good,
            WithSegmentAfterSoi(good, 0xE1, ExifOffsetsPastTheEnd()),
            Encode({.width = 50, .height = 30}),
            Encode({.width = 40, .height = 30, .components = 4}),
            Encode({.width = 80, .height = 30}),
        };
        for (std::size_t i = 0; i < photos.size(); ++i) {
            list.push_back(dir.File("photo" + std::to_string(i + 1) + ".jpg"));
            WriteWholeFile(list.back(), photos[i]);
        }
    }
    std::vector<std::string> Args(std::vector<std::string> options) const {
        options.insert(options.end(), {"-o", out, "--jobs", GetParam()});
        options.insert(options.end(), list.begin(), list.end());
        return options;
    }

    test::TempDir dir;
    std::string out = dir.Slash() + "out/";
    std::vector<std::string> list;
};

TEST_P(KeepGoing, LeavesOutTheBadPhotographsAndLinksTheOthers) {
    const test::TCliResult r = test::RunCli(Args({"-k"}), dir);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3) << r.err;  // written, with photographs left out
    EXPECT_EQ(r.out, "  Galerie je vytvořena.\n");

    // Converted under their own list positions' names, the others not at all.
    EXPECT_EQ(HeightOf(out + "obr/001.jpg"), 600);
    EXPECT_EQ(HeightOf(out + "obr/003.jpg"), 480);
    EXPECT_EQ(HeightOf(out + "obr/005.jpg"), 300);
    for (const char* stem : {"001", "003", "005"}) EXPECT_TRUE(FileExists(out + "obr/" + stem + "_nahled.jpg"));
    for (const char* stem : {"002", "004"}) {
        EXPECT_FALSE(FileExists(out + "obr/" + stem + "_nahled.jpg"));
        EXPECT_FALSE(FileExists(out + "obr/" + stem + ".jpg"));
    }

    // Three cells, in list order, each linking its own display image and preview.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(out + "index.htm");
    const std::string page(bytes.begin(), bytes.end());
    EXPECT_EQ(Count(page, "javascript:display("), 3u);
    std::size_t at = 0;
    for (const char* stem : {"001", "003", "005"}) {
        const std::string cell =
            "display('obr/" + std::string(stem) + ".jpg')\"><img src=\"obr/" + stem + "_nahled.jpg\"";
        const std::size_t found = page.find(cell, at);
        ASSERT_NE(found, std::string::npos) << stem;
        at = found;
    }

    // Each bad photograph named at once and again in the summary, by position, path and reason.
    const std::string second = "Fotografie 2 (" + list[1] + ")";
    const std::string fourth = "Fotografie 4 (" + list[3] + ")";
    EXPECT_NE(r.err.find(second + " vynechána: " + kReadBeyondEnd + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(fourth + " vynechána: " + kCmykError + "\n"), std::string::npos) << r.err;
    const std::string summary =
        "Vynechané fotografie: 2 z 5\n  " + second + ": " + kReadBeyondEnd + "\n  " + fourth + ": " + kCmykError + "\n";
    EXPECT_TRUE(r.err.ends_with(summary)) << r.err;
}

TEST_P(KeepGoing, WithoutItTheRunStopsAtTheFirstBadPhotographAndNamesIt) {
    const test::TCliResult r = test::RunCli(Args({"-q"}), dir);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Fotografie 2 (" + list[1] + "): " + kReadBeyondEnd + "\n");
    // With two jobs the first photograph may be stopped in flight by the failure.
    if (std::string(GetParam()) == "1") {
        EXPECT_EQ(HeightOf(out + "obr/001.jpg"), 600);
    }
    EXPECT_FALSE(FileExists(out + "obr/002_nahled.jpg"));
    EXPECT_FALSE(FileExists(out + "index.htm"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, KeepGoing, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("Jobs") + info.param;
                         });

// A photograph whose preview was written before its display image failed leaves nothing
// of its own; the source that stopped it (an earlier display image listed as a photograph)
// is never touched.
TEST(KeepGoingOutputs, PreviewOfAFailedPhotographIsRemovedAndTheSourceKept) {
    test::TempDir dir;
    const std::string out = dir.Slash() + "out/";
    const std::string good = dir.File("good.jpg");
    WriteWholeFile(good, samples::Encode({.width = 40, .height = 30}));
    fs::create_directories(out + "obr");
    const samples::TBytes earlier = samples::Encode({.width = 60, .height = 30});
    WriteWholeFile(out + "obr/002.jpg", earlier);

    const test::TCliResult r = test::RunCli({"-q", "-k", "--jobs", "1", "-o", out, good, out + "obr/002.jpg"}, dir);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("Fotografie 2 (" + out + "obr/002.jpg) vynechána: Cannot create file \"" + out +
                         "obr/002.jpg\". The file is one of the source photographs"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(FileExists(out + "obr/002_nahled.jpg"));
    EXPECT_EQ(ReadWholeFile(out + "obr/002.jpg"), earlier);
    EXPECT_TRUE(FileExists(out + "obr/001.jpg"));
    EXPECT_EQ(test::TemporaryFilesIn(out), std::vector<std::string>());
}

}  // namespace
}  // namespace galerie
