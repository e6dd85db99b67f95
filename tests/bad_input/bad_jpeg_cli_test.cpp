// Every malformed file goes through galerie-cli after a good photograph, into a folder
// that holds an earlier gallery: the run gives a clear error or a result, in bounded time
// and memory, and leaves the good photograph's outputs, the sources and the earlier files
// as they should be.
#include <gtest/gtest.h>

#include <filesystem>

#include "bad_input/cli_process.h"
#include "bad_input/malformed_jpegs.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "platform/errors.h"
#include "platform/failure_reasons.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

// A decoder that allocated what a hostile header declares (65535 x 65535 pixels) would
// need 12 GiB; a run on these small files stays far below this.
constexpr long kMaxRssKiB = 1024 * 1024;

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void ExpectJpegSize(const std::string& path, int width, int height) {
    TJPEGImage jpeg;
    ASSERT_NO_THROW(jpeg.LoadFromFile(path)) << path;
    EXPECT_EQ(jpeg.Width(), width) << path;
    EXPECT_EQ(jpeg.Height(), height) << path;
}

class MalformedInRun : public ::testing::TestWithParam<test::TMalformedJpeg> {};

TEST_P(MalformedInRun, ClearErrorOrResultAndNothingElseTouched) {
    const test::TMalformedJpeg& c = GetParam();
    test::TempDir dir;
    const std::string good = dir.File("good.jpg"), bad = dir.File(c.name), out = dir.Slash() + "out/";
    const std::vector<std::uint8_t> goodBytes = ReadWholeFile(test::TestPhoto("camera-be/canon_powershot_s330.jpg"));
    WriteWholeFile(good, goodBytes);  // 800 x 600
    WriteWholeFile(bad, c.bytes);
    // An earlier gallery in the same folder.
    fs::create_directories(out + "obr");
    WriteWholeFile(out + "index.htm", Bytes("earlier page\r\n"));
    WriteWholeFile(out + "obr/002.jpg", Bytes("earlier image"));

    const test::TCliResult r = test::RunCli({"-q", "-o", out, "--jobs", "1", good, bad}, dir);
    ASSERT_FALSE(r.timedOut);
    ASSERT_EQ(r.signal, 0) << r.err;
    EXPECT_LT(r.maxRssKiB, kMaxRssKiB);

    // The photograph before the bad one is converted either way.
    ExpectJpegSize(out + "obr/001_nahled.jpg", 120, 90);
    ExpectJpegSize(out + "obr/001.jpg", 800, 600);
    if (c.error) {
        EXPECT_EQ(r.exitCode, 1);
        // The reason's own text is pinned by czech_reasons_test.cpp.
        EXPECT_EQ(r.err,
                  "Fotografie 2 (" + bad + "): " + ErrorBoxText(*c.error) + " (" + CzechReason(*c.error) + ")\n");
        EXPECT_FALSE(FileExists(out + "obr/002_nahled.jpg"));
        EXPECT_EQ(ReadWholeFile(out + "obr/002.jpg"), Bytes("earlier image"));
        EXPECT_EQ(ReadWholeFile(out + "index.htm"), Bytes("earlier page\r\n"));
    } else {
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // 40 x 30 pixels, or 30 x 40 after a quarter turn.
        ExpectJpegSize(out + "obr/002_nahled.jpg", c.turned ? 90 : 120, c.turned ? 120 : 90);
        ExpectJpegSize(out + "obr/002.jpg", c.turned ? 600 : 800, c.turned ? 800 : 600);
        EXPECT_NE(ReadWholeFile(out + "index.htm"), Bytes("earlier page\r\n"));
    }
    EXPECT_EQ(ReadWholeFile(good), goodBytes);
    EXPECT_EQ(ReadWholeFile(bad), c.bytes);
    EXPECT_EQ(test::TemporaryFilesIn(out), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedInRun, ::testing::ValuesIn(test::MalformedJpegs()),
                         [](const auto& info) { return test::TestName(info.param); });

}  // namespace
}  // namespace galerie
