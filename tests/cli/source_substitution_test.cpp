// A photograph replaced by a FIFO while galerie-cli runs (in a shared or synced folder
// anyone may do so) is refused at once, named as any photograph that cannot be opened;
// with --keep-going it is left out and the rest of the gallery is made. The run never
// waits for a writer that does not come.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "cli/paced_cli.h"
#include "common/jpeg_fixtures.h"
#include "common/non_regular_files.h"
#include "common/temp_dir.h"
#include "exif/exif.h"
#include "gallery/update/content_hash.h"
#include "platform/files.h"

namespace galerie {
namespace {

// The readers of the command line's own: the source hash of --update and the EXIF record
// of the date captions and the orientation.
TEST(SourceReaders, AFifoIsRefusedAtOnceByTheHashAndTheExifReader) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.jpg");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string refusal = "Cannot open file \"" + fifo + "\". Operation not supported";
    struct TReader {
        const char* name;
        std::string (*read)(const std::string&);
    };
    const TReader readers[] = {
        {"HashFileContent", [](const std::string& p) { return galerie::HashFileContent(p); }},
        {"TExif::ReadFromFile",
         [](const std::string& p) {
             TExif exif;
             exif.ReadFromFile(p);
             return std::string(exif.HasExif ? "a record" : "no record");
         }},
    };
    for (const TReader& reader : readers) {
        SCOPED_TRACE(reader.name);
        const test::TCallOutcome outcome = test::CallWithoutHanging(fifo, [&](const std::string& p) {
            try {
                return reader.read(p);
            } catch (const std::exception& e) {
                return std::string(e.what());
            }
        });
        EXPECT_FALSE(outcome.blocked);
        EXPECT_EQ(outcome.result, refusal);
    }
}

struct TSubstitutionCase {
    const char* name;
    std::vector<std::string> options;
    bool keepGoing;
};

void PrintTo(const TSubstitutionCase& c, std::ostream* os) { *os << c.name; }

const TSubstitutionCase kSubstitutions[] = {
    {"full run", {}, false},
    {"full run, keep going", {"-k"}, true},
    {"update", {"--update"}, false},
    {"update, keep going", {"--update", "-k"}, true},
};

class SourceSubstitution : public ::testing::TestWithParam<TSubstitutionCase> {
protected:
    void SetUp() override {
        ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
        for (int i = 1; i <= 3; ++i) {
            photos.push_back(dir.File("foto-" + std::to_string(i) + ".jpg"));
            WriteWholeFile(photos.back(), test::EncodeBaseline(test::PatternBitmap(320 + 40 * i, 240)));
        }
    }
    std::string Out() const { return dir.Slash() + "web/"; }

    test::TempDir dir;
    std::vector<std::string> photos;
};

TEST_P(SourceSubstitution, TheFifoIsRefusedAtOnceAndNamed) {
    const TSubstitutionCase& c = GetParam();
    std::vector<std::string> args = {"-j1", "-o", Out()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), photos.begin(), photos.end());
    test::TPacedCli run(args, "1/3 " + photos[0] + "\n", dir);
    ASSERT_TRUE(run.WaitForFirstLine());

    // The second photograph becomes a FIFO after the command line was checked.
    ASSERT_EQ(::unlink(photos[1].c_str()), 0);
    ASSERT_EQ(::mkfifo(photos[1].c_str(), 0600), 0);
    const test::TCliResult r = run.Finish();

    ASSERT_FALSE(r.timedOut) << "the run waited on the FIFO";
    EXPECT_EQ(r.exitCode, c.keepGoing ? 3 : 1) << r.err;  // with -k the gallery is written without it
    const std::string named = "Fotografie 2 (" + photos[1] + ")";
    const std::string refusal =
        "Cannot open file \"" + photos[1] + "\". Operation not supported. (nejde o obyčejný soubor)\n";
    EXPECT_TRUE(r.err.starts_with("1/3 " + photos[0] + "\n2/3 " + photos[1] + "\n")) << r.err;
    if (c.keepGoing) {
        EXPECT_NE(r.err.find(named + " vynechána: " + refusal + "3/3 " + photos[2] + "\n"), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("Vynechané fotografie: 1 z 3\n  " + named + ": " + refusal)) << r.err;
        for (const char* made : {"obr/001_nahled.jpg", "obr/001.jpg", "obr/003_nahled.jpg", "obr/003.jpg", "index.htm"})
            EXPECT_TRUE(FileExists(Out() + made)) << made;
    } else {
        EXPECT_TRUE(r.err.ends_with(named + ": " + refusal)) << r.err;
        EXPECT_FALSE(FileExists(Out() + "index.htm"));
    }
    EXPECT_FALSE(FileExists(Out() + "obr/002_nahled.jpg"));
    EXPECT_FALSE(FileExists(Out() + "obr/002.jpg"));
    EXPECT_TRUE(test::TemporaryFilesIn(Out()).empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, SourceSubstitution, ::testing::ValuesIn(kSubstitutions),
                         [](const ::testing::TestParamInfo<TSubstitutionCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The files that the command line names are read without waiting too: a FIFO given as
// the photograph list, the page header or footer is refused at once, not read as empty
// after its writer came.
TEST(OptionFiles, AFifoIsRefusedAtOnce) {
    test::TempDir dir;
    const std::string fifo = dir.File("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string photo = dir.File("foto.jpg");
    WriteWholeFile(photo, test::EncodeBaseline(test::PatternBitmap(64, 48)));
    for (const char* option : {"--list", "--header", "--footer"}) {
        SCOPED_TRACE(option);
        const test::TCliResult r =
            test::RunCli({"-q", "-o", dir.Slash() + "web/", option, fifo, photo}, dir, std::chrono::seconds(60));
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Cannot open file \"" + fifo + "\". Operation not supported. (nejde o obyčejný soubor)\n");
        EXPECT_FALSE(DirectoryExists(dir.Slash() + "web/"));
    }
}

}  // namespace
}  // namespace galerie
