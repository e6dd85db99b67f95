// The exit status of galerie-cli tells a script what became of the gallery, and a usage
// error prints its one line with a hint instead of the whole help.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "cli/paced_cli.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace galerie {
namespace {

// What a run is given: "good" and "bad" stand for photographs made by the fixture.
struct TExitCase {
    const char* name;
    std::vector<std::string> args;
    bool stopAtSecondPhotograph;
    int status;
    bool pageWritten;
    const char* errorPart;  // a part of standard error
};

void PrintTo(const TExitCase& c, std::ostream* os) { *os << c.name; }

const TExitCase kExitCases[] = {
    {"all_good", {"good", "good"}, false, 0, true, ""},
    {"one_bad_keeping_going", {"-k", "good", "bad", "good"}, false, 3, true, "Vynechané fotografie: 1 z 3\n"},
    {"all_bad_keeping_going", {"-k", "bad", "bad"}, false, 1, true, "Vynechané fotografie: 2 z 2\n"},
    {"one_bad", {"good", "bad", "good"}, false, 1, false, "): JPEG error #53. (nejde o soubor JPEG)\n"},
    {"usage",
     {"--frobnicate", "good"},
     false,
     2,
     false,
     "galerie-cli: neznámá volba --frobnicate\nNápověda: galerie-cli --help\n"},
    {"stopped", {"good", "good", "good"}, true, 130, false, "Zastaveno.\n"},
};

class ExitStatus : public ::testing::TestWithParam<TExitCase> {
protected:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
        WriteWholeFile(good, test::EncodeBaseline(test::PatternBitmap(64, 48)));
        WriteWholeFile(bad, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    }
    // The case's arguments with each photograph given its own file, as a list of copies.
    std::vector<std::string> Args(const TExitCase& c) {
        std::vector<std::string> args = {"-j1", "-o", out};
        for (const std::string& a : c.args) {
            if (a != "good" && a != "bad") {
                args.push_back(a);
                continue;
            }
            args.push_back(dir.File("photo" + std::to_string(args.size()) + ".jpg"));
            WriteWholeFile(args.back(), ReadWholeFile(a == "good" ? good : bad));
        }
        return args;
    }

    test::TempDir dir;
    std::string out = dir.Slash() + "out/";
    std::string good = dir.File("good.jpg"), bad = dir.File("bad.jpg");
};

TEST_P(ExitStatus, TellsWhatBecameOfTheGallery) {
    const TExitCase& c = GetParam();
    const std::vector<std::string> args = Args(c);
    test::TCliResult r;
    if (c.stopAtSecondPhotograph) {
        test::TPacedCli run(args, "1/3 " + args[3] + "\n", dir);
        ASSERT_TRUE(run.WaitForFirstLine());
        run.Signal(SIGINT);
        r = run.Finish();
    } else {
        r = test::RunCli(args, dir);
    }
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    EXPECT_EQ(FileExists(out + "index.htm"), c.pageWritten);
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitStatus, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole help is only a hint away: a usage error is its line and the hint, nothing else.
TEST(UsageError, IsOneLineAndTheHint) {
    test::TempDir dir;
    const test::TCliResult r = test::RunCli({"--width", "abc", dir.File("a.jpg")}, dir);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "galerie-cli: volba --width chce celé číslo nejméně 2, ne 'abc'\nNápověda: galerie-cli --help\n");
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace galerie
