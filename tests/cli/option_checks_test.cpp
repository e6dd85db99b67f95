// Values galerie-cli refuses when it reads its command line: a Czech message naming the
// option, exit status 2, and not a folder or file written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "platform/files.h"

namespace galerie {
namespace {

// One row: arguments the program must refuse, and how its message has to begin. The message is
// compared only as a prefix, so a row may stop before a part that varies, such as a path in the
// temporary folder.
struct RefusedCase {
    std::vector<std::string> args;  // "@dir/" stands for the test's folder
    const char* messageStart;
};

// Rows that end in an opening quote stop there because the path that follows differs from run to
// run. A bare "@dir/" becomes the test's folder itself, a directory where a file is wanted. The
// row with -3 shows that the word after an option is taken as its value even with a leading dash.
// 7456541 is one more than the largest size accepted, and 99999999999 does not fit in 32 bits.
const RefusedCase kRefused[] = {
    {{"--width", "1"}, "galerie-cli: volba --width chce celé číslo nejméně 2, ne '1'"},
    {{"--width", "0"}, "galerie-cli: volba --width chce celé číslo nejméně 2, ne '0'"},
    {{"--width", "abc"}, "galerie-cli: volba --width chce celé číslo nejméně 2, ne 'abc'"},
    {{"--height", "800 "}, "galerie-cli: volba --height chce celé číslo nejméně 2"},
    {{"--preview-width", "-120"}, "galerie-cli: volba --preview-width chce celé číslo nejméně 2"},
    {{"--preview-height", "1"}, "galerie-cli: volba --preview-height chce celé číslo nejméně 2"},
    {{"--per-row", "0"}, "galerie-cli: volba --per-row chce celé číslo nejméně 1, ne '0'"},
    {{"--per-row", "-3"}, "galerie-cli: volba --per-row chce celé číslo nejméně 1, ne '-3'"},
    {{"--per-row", "99999999999"}, "galerie-cli: volba --per-row chce celé číslo nejméně 1"},
    {{"--visibility", "11"}, "galerie-cli: volba --visibility chce celé číslo od 0 do 10"},
    {{"--visibility", "-1"}, "galerie-cli: volba --visibility chce celé číslo od 0 do 10"},
    {{"--font-size", "0"}, "galerie-cli: volba --font-size chce celé číslo nejméně 1, ne '0'"},
    {{"--font-size", "12pt"}, "galerie-cli: volba --font-size chce celé číslo nejméně 1"},
    {{"--watermark-picture", "@dir/missing.jpg"}, "galerie-cli: volba --watermark-picture: soubor '"},
    {{"--watermark-picture", "@dir/notes.txt"}, "galerie-cli: volba --watermark-picture: '"},
    {{"--watermark-picture", "@dir/"}, "galerie-cli: volba --watermark-picture: '"},
    {{"--orientation", "upside-down"}, "galerie-cli: volba --orientation chce all, quarter nebo none"},
    {{"-j0"}, "galerie-cli: volba --jobs chce celé číslo od 1 do 256"},
    {{"--image-folder", "/srv/www/obr"}, "galerie-cli: volba --image-folder chce složku uvnitř výstupní složky"},
    {{"--image-folder", "../obr"}, "galerie-cli: volba --image-folder chce složku uvnitř výstupní složky"},
    {{"--image-folder", "obr/./../../x"}, "galerie-cli: volba --image-folder chce složku uvnitř výstupní složky"},
    {{"--prefix", "obr/jana-"}, "galerie-cli: volba --prefix je začátek jména souboru a nesmí obsahovat '/'"},
    {{"--header", "@dir/missing.htm"}, "galerie-cli: volba --header: soubor '"},
    {{"--header", "@dir/notes.txt/header.htm"}, "galerie-cli: volba --header: soubor '"},
    {{"--footer", "@dir/missing.htm"}, "galerie-cli: volba --footer: soubor '"},
    {{"--list", "@dir/missing.txt"}, "galerie-cli: volba --list: soubor '"},
    {{"--width", "7456541"}, "galerie-cli: volba --width chce celé číslo nejvýš 7456540"},
    {{"--height", "2147483647"}, "galerie-cli: volba --height chce celé číslo nejvýš 7456540"},
    {{"@dir/pipe.jpg"}, "galerie-cli: fotografie '"},
    {{"@dir/"}, "galerie-cli: fotografie '"},
};

TEST(OptionChecks, RefusedValuesExitTwoWithACzechMessageAndWriteNothing) {
    test::TempDir dir;
    WriteWholeFile(dir.File("notes.txt"), {'h', 'i', '\n'});
    ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);  // would block the run forever
    // Only named here, never created by the test, so if it exists after a run, the program made
    // it.
    const std::string out = dir.Slash() + "out/";
    for (const RefusedCase& c : kRefused) {
        std::vector<std::string> args = {"-o", out};
        // substr(5) drops the five characters of "@dir/", so "@dir/notes.txt" becomes the folder's
        // path followed by notes.txt. Arguments without the mark go through unchanged.
        for (const std::string& a : c.args) args.push_back(a.starts_with("@dir/") ? dir.Slash() + a.substr(5) : a);
        // A photograph closes each command line: without one the run could be refused for having
        // nothing to do, and the row's own value would not be what was tested.
        args.push_back(test::TestPhoto("camera-le/olympus_c960.jpg"));
        SCOPED_TRACE(::testing::PrintToString(args));
        // The sixty-second limit turns a run stuck on opening the pipe into a failed check instead
        // of a test that hangs.
        const test::TCliResult r = test::RunCli(args, dir, std::chrono::seconds(60));
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.starts_with(c.messageStart)) << r.err.substr(0, 200);
        EXPECT_EQ(r.out, "");
        // The rows share this folder, so one left behind by an earlier row fails the later ones
        // too: the first failing row is the one to look at.
        EXPECT_FALSE(FileExists(out) || DirectoryExists(out));
    }
}

// Qt's warnings about the desktop session (no runtime folder here) are not the user's
// business: a quiet run with a text watermark writes nothing on stderr.
TEST(OptionChecks, QuietRunWithAWatermarkWritesNothingOnStderr) {
    test::TempDir dir;
    ::unsetenv("XDG_RUNTIME_DIR");
    const test::TCliResult r = test::RunCli({"-q", "--watermark-text", "(c) Eva", "-o", dir.Slash() + "out/",
                                             test::TestPhoto("camera-le/olympus_c960.jpg")},
                                            dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The page must be there, since a run that stopped early without a word would also leave
    // stderr empty.
    EXPECT_TRUE(FileExists(dir.Slash() + "out/index.htm"));
}

}  // namespace
}  // namespace galerie
