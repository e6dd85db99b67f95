// galerie-cli runs that must fail: the same error whatever the number of jobs, and never a
// source photograph overwritten, however the list names it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/jpeg_fixtures.h"
#include "common/path_spelling.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A file that is no JPEG, a second file that fails too, then a good photograph: the run
// fails on the first of them, whichever worker gets to its error first. A large file that
// is no JPEG takes a while to read, so a missing file after it fails first; a long file
// of zeros after a start-of-image marker takes longer still, so it fails last.
struct TErrorCase {
    const char* name;
    const char* jobs;
    std::size_t notJpegBytes;
    std::size_t secondZeroBytes;  // 0: the second file is missing
};

void PrintTo(const TErrorCase& c, std::ostream* os) { *os << c.name; }

class FirstErrorWins : public ::testing::TestWithParam<TErrorCase> {
protected:
    test::TCliResult Run(const std::string& jobs) {
        const std::vector<std::string> photos = {dir.File("notes.jpg"), dir.File("second.jpg"),
                                                 test::TestPhoto("camera-le/olympus_c960.jpg")};
        std::vector<std::string> args = {"-q", "-o", dir.Slash() + "out" + jobs, "--jobs", jobs};
        args.insert(args.end(), photos.begin(), photos.end());
        return test::RunCli(args, dir);
    }
    void SetUp() override {
        const std::string line = "Shopping list: bread, milk.\n";
        std::vector<std::uint8_t> text;
        while (text.size() < GetParam().notJpegBytes) text.insert(text.end(), line.begin(), line.end());
        WriteWholeFile(dir.File("notes.jpg"), text);
        if (GetParam().secondZeroBytes > 0) {
            std::vector<std::uint8_t> zeros(GetParam().secondZeroBytes + 2);
            zeros[0] = 0xFF;
            zeros[1] = 0xD8;
            WriteWholeFile(dir.File("second.jpg"), zeros);
        }
    }
    test::TempDir dir;
};

TEST_P(FirstErrorWins, ReportsTheFirstFailingPhotographLikeOneJob) {
    const std::string jobs = GetParam().jobs;
    const test::TCliResult one = Run("1");
    ASSERT_EQ(one.exitCode, 1) << one.err;
    EXPECT_TRUE(Contains(one.err, "JPEG error #53")) << one.err;
    EXPECT_FALSE(FileExists(dir.Slash() + "out1/index.htm"));
    // Several tries: which worker fails first varies from run to run.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const test::TCliResult several = Run(jobs);
        EXPECT_EQ(several.exitCode, 1);
        EXPECT_TRUE(Contains(several.err, "JPEG error #53")) << several.err;
        EXPECT_FALSE(Contains(several.err, "No such file or directory")) << several.err;
        EXPECT_FALSE(Contains(several.err, "second.jpg")) << several.err;
        EXPECT_EQ(several.err, one.err);
        EXPECT_FALSE(FileExists(dir.Slash() + "out" + jobs + "/index.htm"));
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, FirstErrorWins,
                         ::testing::Values(TErrorCase{"Jobs2", "2", 1, 0}, TErrorCase{"Jobs3", "3", 1, 0},
                                           TErrorCase{"Jobs2FirstSlowToFail", "2", 4 << 20, 0},
                                           TErrorCase{"Jobs3FirstSlowToFail", "3", 4 << 20, 0},
                                           TErrorCase{"Jobs2SecondSlowerToFail", "2", 4 << 20, 8 << 20}),
                         [](const ::testing::TestParamInfo<TErrorCase>& info) { return std::string(info.param.name); });

// How the list names a photograph that lies where the run writes the second display image.
using test::TSpelling;

struct TSourceCase {
    TSpelling spelling;
    const char* jobs;
};

std::string CaseName(const TSourceCase& c) { return std::string(test::SpellingName(c.spelling)) + "Jobs" + c.jobs; }

void PrintTo(const TSourceCase& c, std::ostream* os) { *os << CaseName(c); }

class SourceNeverOverwritten : public ::testing::TestWithParam<TSourceCase> {
protected:
    test::TempDir dir;
};

TEST_P(SourceNeverOverwritten, RunFailsAndThePhotographKeepsItsBytes) {
    const std::string out = dir.Slash() + "out/";
    const std::string target = out + "obr/002.jpg";
    fs::create_directories(out + "obr");
    const std::vector<std::uint8_t> original = test::EncodeBaseline(test::PatternBitmap(40, 30));
    WriteWholeFile(target, original);

    const std::string listed = test::SpelledPath(GetParam().spelling, out, "obr/002.jpg", dir);
    const test::TCliResult result = test::RunCli(
        {"-q", "-o", out, "--jobs", GetParam().jobs, test::TestPhoto("camera-le/olympus_c960.jpg"), listed}, dir);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(Contains(result.err, "The file is one of the source photographs")) << result.err;
    EXPECT_EQ(ReadWholeFile(target), original);
    EXPECT_FALSE(FileExists(out + "index.htm"));
    EXPECT_EQ(test::TemporaryFilesIn(out), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, SourceNeverOverwritten,
    ::testing::Values(TSourceCase{TSpelling::OtherPath, "1"}, TSourceCase{TSpelling::OtherPath, "2"},
                      TSourceCase{TSpelling::SymbolicLink, "1"}, TSourceCase{TSpelling::SymbolicLink, "2"},
                      TSourceCase{TSpelling::LinkToALink, "1"}, TSourceCase{TSpelling::LinkToALink, "2"}),
    [](const ::testing::TestParamInfo<TSourceCase>& info) { return CaseName(info.param); });

}  // namespace
}  // namespace galerie
