// galerie-cli exif as a user runs it: exit status, records on stdout, errors on stderr.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "cli/profile_lines.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "exif/exif.h"
#include "exif/exif_print.h"
#include "platform/files.h"
#include "platform/icc_profile.h"

namespace galerie {
namespace {

// Runs the exif command as a child process and compares its exit status and both output streams
// with a table of cases. The expected stdout is built in the test's own process from the same
// library calls, so it follows any change in the print format, while literal parts in the table
// pin down chosen lines. Placeholders in the table become paths in the fixture's temporary folder
// when a test runs.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// What the command prints for one readable file, read here in the test's own process.
std::string RecordOf(const std::string& file) {
    TExif exif;
    exif.ReadFromFile(file);
    std::ostringstream out;
    out << "File: " << file << '\n';
    PrintExif(exif, out);
    cli::PrintIccProfile(ReadIccProfileOfFile(file), out);
    return out.str();
}

std::string Photo() { return test::TestPhoto("camera-le/olympus_c960.jpg"); }

struct TExifCase {
    // Also becomes the last part of the GoogleTest name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    std::vector<std::string> files;  // "@missing" and "@plain" name files made by the test
    int exitCode;
    std::vector<std::string> printed;   // files whose records make up stdout, in order
    std::vector<std::string> errParts;  // texts stderr holds ("" for none: stderr is empty)
    std::vector<std::string> outParts;  // texts stdout holds besides the records
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of a dump
// of the struct's bytes.
void PrintTo(const TExifCase& c, std::ostream* os) { *os << c.name; }

class ExifCommandProcess : public ::testing::TestWithParam<TExifCase> {
protected:
    // The table is built before any fixture exists, so it can't hold paths in the temporary
    // folder; other names pass through unchanged.
    std::string Resolve(const std::string& file) const {
        if (file == "@missing") return dir.File("missing.jpg");
        if (file == "@plain") return dir.File("plain.jpg");
        return file;
    }
    test::TempDir dir;
};

TEST_P(ExifCommandProcess, ExitStatusRecordsAndErrors) {
    const TExifCase& c = GetParam();
    // A JPEG file with no APP1 segment at all.
    WriteWholeFile(dir.File("plain.jpg"), test::EncodeBaseline(test::PatternBitmap(16, 8)));

    std::vector<std::string> args = {"exif"};
    for (const std::string& f : c.files) args.push_back(Resolve(f));
    const test::TCliResult result = test::RunCli(args, dir);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;

    std::string records;
    // An extra newline goes between records, not before the first or after the last. For a
    // photograph, a missing file and a plain one, stdout must be two records with one separator:
    // the failed file leaves no gap.
    for (const std::string& f : c.printed) records += (records.empty() ? "" : "\n") + RecordOf(Resolve(f));
    EXPECT_EQ(result.out, records);
    for (const std::string& part : c.outParts) EXPECT_TRUE(Contains(result.out, part)) << part;
    if (c.errParts.empty()) {
        EXPECT_EQ(result.err, "");
    }
    // Taken by value because the placeholder is replaced in it and the case is const.
    for (std::string part : c.errParts) {
        // The 8 is the length of "@missing"; only the first occurrence in a part is replaced.
        if (part.find("@missing") != std::string::npos) part.replace(part.find("@missing"), 8, Resolve("@missing"));
        EXPECT_TRUE(Contains(result.err, part)) << part << " in " << result.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExifCommandProcess,
    ::testing::Values(TExifCase{"NoFileIsAUsageError", {}, 2, {}, {"Použití: galerie-cli exif"}, {}},
                      TExifCase{"GoodPhotographPrintsItsRecord",
                                {Photo()},
                                0,
                                {Photo()},
                                {},
                                {"File: " + Photo() + "\n", "Make: OLYMPUS OPTICAL CO.,LTD\n", "HasExif: true\n"}},
                      TExifCase{"MissingFileIsReportedAndTheOthersStillPrinted",
                                {Photo(), "@missing", "@plain"},
                                1,
                                {Photo(), "@plain"},
                                {"Cannot open file \"@missing\"", "No such file or directory"},
                                {"HasExif: true\n", "HasExif: false\n"}},
                      TExifCase{"FileWithoutExifIsNoError",
                                {"@plain"},
                                0,
                                {"@plain"},
                                {},
                                {"HasExif: false\n", "Make: \n", "IccProfile: none\n"}}),
    [](const ::testing::TestParamInfo<TExifCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace galerie
