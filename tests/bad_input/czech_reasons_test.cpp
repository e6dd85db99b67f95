// What a photographer reads on the command line for each damaged file the suite makes:
// the program's message as before, then the Czech reason that tells a cut file from a
// CMYK one, a tiny one or no JPEG at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "bad_input/cli_process.h"
#include "bad_input/malformed_jpegs.h"
#include "common/temp_dir.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

// Each malformed file that ends the run -> its Czech reason.
const std::map<std::string, std::string> kReasonOfFile = {
    {"empty.jpg", "soubor je prázdný"},
    {"two-bytes.jpg", "nejde o soubor JPEG"},
    {"only-soi.jpg", "soubor neobsahuje obrázek (je useknutý hned za začátkem)"},
    {"cut-in-header.jpg", "poškozená data JPEG: chybná délka úseku (soubor je nejspíš useknutý)"},
    {"too-many-scans.jpg", "poškozená data JPEG: příliš mnoho průchodů"},
    {"broken-huffman-table.jpg", "poškozená data JPEG: chybná Huffmanova tabulka"},
    {"height-0.jpg", "obrázek má nulovou šířku nebo výšku"},
    {"65535x65535.jpg", "obrázek je příliš velký"},
    {"65500x65500.jpg", "fotografie má víc pixelů, než program zpracuje"},
    {"12-bit.jpg", "nepodporovaná hloubka barev: program čte jen 8 bitů na složku"},
    {"cmyk.jpg", "nepodporovaný barevný prostor (např. CMYK): uložte fotografii v RGB"},
    {"lossless.jpg", "nepodporovaný druh JPEG (např. bezeztrátový nebo hierarchický)"},
    {"exif-offsets-past-end.jpg", "poškozená data EXIF: údaj leží za koncem souboru"},
    {"exif-offset-negative.jpg", "poškozená data EXIF: údaj leží před začátkem souboru"},
    {"exif-directory-past-end.jpg", "poškozená data EXIF: údaj leží za koncem souboru"},
};

std::vector<test::TMalformedJpeg> FailingFiles() {
    std::vector<test::TMalformedJpeg> files = test::MalformedJpegs();
    std::erase_if(files, [](const test::TMalformedJpeg& c) { return !c.error; });
    return files;
}

TEST(CzechReasonTable, NamesEveryMalformedFileThatFails) {
    for (const test::TMalformedJpeg& c : FailingFiles()) EXPECT_TRUE(kReasonOfFile.count(c.name)) << c.name;
    EXPECT_EQ(kReasonOfFile.size(), FailingFiles().size());
}

class CzechReasonOnTheCommandLine : public ::testing::TestWithParam<test::TMalformedJpeg> {};

TEST_P(CzechReasonOnTheCommandLine, FollowsTheMessage) {
    const test::TMalformedJpeg& c = GetParam();
    const auto row = kReasonOfFile.find(c.name);
    ASSERT_NE(row, kReasonOfFile.end()) << c.name;
    test::TempDir dir;
    const std::string bad = dir.File(c.name);
    WriteWholeFile(bad, c.bytes);

    const test::TCliResult r = test::RunCli({"-q", "-j1", "-o", dir.Slash() + "out/", bad}, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Fotografie 1 (" + bad + "): " + ErrorBoxText(*c.error) + " (" + row->second + ")\n");

    // Left out with -k: the same reason at once and in the closing summary.
    const test::TCliResult k = test::RunCli({"-q", "-k", "-j1", "-o", dir.Slash() + "out-k/", bad}, dir);
    const std::string named = "Fotografie 1 (" + bad + ")";
    const std::string text = ErrorBoxText(*c.error) + " (" + row->second + ")\n";
    EXPECT_EQ(k.err, named + " vynechána: " + text + "Vynechané fotografie: 1 z 1\n  " + named + ": " + text);
}

INSTANTIATE_TEST_SUITE_P(Files, CzechReasonOnTheCommandLine, ::testing::ValuesIn(FailingFiles()),
                         [](const auto& info) { return test::TestName(info.param); });

// The system's reason of a photograph that is not there.
TEST(CzechReasonOfTheSystem, MissingPhotograph) {
    test::TempDir dir;
    const std::string missing = dir.File("nowhere.jpg");
    const test::TCliResult r = test::RunCli({"-q", "-j1", "-o", dir.Slash() + "out/", missing}, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Fotografie 1 (" + missing + "): Cannot open file \"" + missing +
                         "\". No such file or directory. (soubor nebo složka neexistuje)\n");
}

}  // namespace
}  // namespace galerie
