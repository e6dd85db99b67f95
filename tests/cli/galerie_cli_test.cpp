// galerie-cli as a user runs it: a real process on real photographs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/isolated_environment.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "gallery/default_page_text.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

// Runs the galerie-cli program as a child process and checks what a user would see: its exit code,
// its two output streams and the files it writes. A test passes arguments to Start, hands the
// returned Process to Wait for the exit code, and then reads the captured streams with Slurp or
// the gallery from disk. The fixture's temporary folder ties these together, since it holds both
// the stream files and the galleries. The streams are complete only after Wait returns, and a
// later Start into the same folder overwrites them.
struct Process {
    pid_t pid = -1;
};

// Starts galerie-cli with stdout and stderr sent to files in `dir`, its home and cache there too.
Process Start(const std::vector<std::string>& args, const test::TempDir& dir) {
    // The program's own path comes first because argv[0] is both the file to run and the name the
    // child sees.
    std::vector<std::string> all = {GALERIE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, so `all` must neither change nor go away
    // before the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the file at each start, so a test that runs the program twice reads only the
    // last run's text.
    posix_spawn_file_actions_addopen(&actions, 1, dir.File("stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, dir.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    test::TIsolatedEnvironment environment(dir);
    Process p;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
    // return a Process. The child is still running when Start returns.
    EXPECT_EQ(posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environment.Get()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return p;
}

// Blocks until the child ends and reaps it, so call it once per Process. A normal exit gives its
// own code; death by a signal gives 128 plus the signal's number, as shells do, so SIGINT (2)
// becomes 130.
int Wait(Process p) {
    int status = 0;
    waitpid(p.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Googletest builds a new fixture for each test, so no test sees another's folder.
class GalerieCli : public ::testing::Test {
protected:
    // Ends in a slash so that a name such as "obr/001.jpg" can be appended directly.
    std::string out() const { return dir.Slash() + "out/"; }
    test::TempDir dir;
};

TEST_F(GalerieCli, WritesTheGalleryFromRealPhotographs) {
    const std::string a = test::TestPhoto("camera-be/canon_powershot_s330.jpg");  // 800 x 600
    const std::string b = test::TestPhoto("camera-le/sony_cybershot_3.jpg");      // 311 x 450, turned
    const int code = Wait(Start({"-o", dir.Slash() + "out", "--jobs", "2", a, b}, dir));
    ASSERT_EQ(code, 0) << Slurp(dir.File("stderr.txt"));
    EXPECT_EQ(Slurp(dir.File("stdout.txt")), "  Galerie je vytvořena.\n");
    struct Expect {
        const char* name;
        int w, h;
    };
    // Images are fitted into 120 for the preview and 800 for the display image. The second
    // photograph becomes 450 x 311 once turned, and enlarging it to a width of 800 gives a height
    // of 311 * 800 / 450 = 552.9, written as 553.
    for (const Expect& e :
         {Expect{"obr/001_nahled.jpg", 120, 90}, Expect{"obr/001.jpg", 800, 600}, Expect{"obr/002.jpg", 800, 553}}) {
        TJPEGImage jpeg;
        jpeg.LoadFromFile(out() + e.name);
        EXPECT_EQ(jpeg.Width(), e.w) << e.name;
        EXPECT_EQ(jpeg.Height(), e.h) << e.name;
    }
}

TEST_F(GalerieCli, SameFilesWithOneJobAndWithSeveral) {
    std::vector<std::string> photos;
    for (const char* p : {"orientation/landscape_6.jpg", "decode/progressive_sony_dsc-p12.jpg",
                          "decode/greyscale_tower.jpg", "camera-le/olympus_c960.jpg"})
        photos.push_back(test::TestPhoto(p));
    // The folder and the number of jobs are all that differs between the runs, so any difference
    // in the files comes from the threading.
    auto run = [&](const std::string& folder, const std::string& jobs) {
        std::vector<std::string> args = {"-q", "-o", dir.Slash() + folder, "--jobs", jobs};
        args.insert(args.end(), photos.begin(), photos.end());
        return Wait(Start(args, dir));
    };
    ASSERT_EQ(run("one", "1"), 0);
    ASSERT_EQ(run("three", "3"), 0);
    // Compared byte for byte. The numbers must follow the order of the list, whichever job
    // finishes first.
    for (const char* name : {"obr/001.jpg", "obr/002_nahled.jpg", "obr/003.jpg", "obr/004.jpg", "index.htm"})
        EXPECT_EQ(ReadWholeFile(dir.Slash() + "one/" + name), ReadWholeFile(dir.Slash() + "three/" + name)) << name;
}

TEST_F(GalerieCli, SameFilesAsTheEngineDrivenByAFakeWindow) {
    const std::vector<std::string> photos = {test::TestPhoto("camera-le/samsung_gt-i9000_galaxy_s.jpg"),
                                             test::TestPhoto("decode/greyscale_tower.jpg")};
    // The engine with the window's defaults, dates on.
    test::FakeSettings settings;
    // The settings here must match the options given to the program below: dateCaptions stands
    // against --dates, and the header, footer and sizes are left to the program's defaults.
    settings.outputFolder = dir.Slash() + "engine/";
    settings.header = DefaultHeaderLines();
    settings.footer = DefaultFooterLines();
    settings.dateCaptions = true;
    test::FakeHost host;
    host.sources = photos;
    TGallery gallery(settings, host);
    gallery.GenerateOrStop();

    std::vector<std::string> args = {"-q", "--dates", "-o", dir.Slash() + "cli"};
    args.insert(args.end(), photos.begin(), photos.end());
    ASSERT_EQ(Wait(Start(args, dir)), 0) << Slurp(dir.File("stderr.txt"));
    for (const char* name : {"obr/001_nahled.jpg", "obr/001.jpg", "obr/002_nahled.jpg", "obr/002.jpg", "index.htm"})
        EXPECT_EQ(ReadWholeFile(dir.Slash() + "engine/" + name), ReadWholeFile(dir.Slash() + "cli/" + name)) << name;
}

// Mean absolute difference per colour byte, from 0 for equal images up to 255. Images of different
// sizes count as 255, since their bytes cannot be paired.
double MeanDifference(const std::string& a, const std::string& b) {
    TJPEGImage ja, jb;
    ja.LoadFromFile(a);
    jb.LoadFromFile(b);
    TRgbBitmap ba, bb;
    ja.DecodeTo(ba);
    jb.DecodeTo(bb);
    if (ba.Width() != bb.Width() || ba.Height() != bb.Height()) return 255;
    double sum = 0;
    // The cast comes first so that the whole product is computed in std::size_t and not in int.
    const std::size_t bytes = static_cast<std::size_t>(ba.Width()) * ba.Height() * 3;
    // Taking the absolute value keeps opposite errors from cancelling: +5 and -5 average to 5, not
    // 0.
    for (std::size_t i = 0; i < bytes; ++i) sum += std::abs(int(ba.Data()[i]) - int(bb.Data()[i]));
    return sum / static_cast<double>(bytes);
}

// A phone photograph taken upside down (code 3) comes out upright only when all codes
// are followed; the upright sample of the same scene is the yardstick.
TEST_F(GalerieCli, OrientationAllTurnsAnUpsideDownPhotographUpright) {
    const std::string upright = test::TestPhoto("orientation/landscape_1.jpg");
    const std::string upsideDown = test::TestPhoto("orientation/landscape_3.jpg");
    // Code 3 is a half turn, so "quarter" leaves the second photograph upside down and serves as
    // the counter-check.
    for (const char* mode : {"all", "quarter"}) {
        const std::string folder = dir.Slash() + mode + "/";
        ASSERT_EQ(Wait(Start({"-q", "--orientation", mode, "-o", folder, upright, upsideDown}, dir)), 0)
            << Slurp(dir.File("stderr.txt"));
        // 001 is the upright sample and 002 the upside-down one, after their order in the
        // arguments. The limit of 8 leaves room for JPEG loss; the gap up to 20 keeps the two
        // outcomes apart.
        const double difference = MeanDifference(folder + "obr/001.jpg", folder + "obr/002.jpg");
        if (std::string(mode) == "all")
            EXPECT_LT(difference, 8.0);
        else
            EXPECT_GT(difference, 20.0);
    }
}

TEST_F(GalerieCli, NoEnlargeWritesASmallPhotographAtItsOwnSize) {
    const std::string small = test::TestPhoto("camera-le/sony_cybershot_3.jpg");  // 450 x 311 once turned
    ASSERT_EQ(Wait(Start({"-q", "--no-enlarge", "-o", out(), small}, dir)), 0) << Slurp(dir.File("stderr.txt"));
    TJPEGImage image, preview;
    image.LoadFromFile(out() + "obr/001.jpg");
    preview.LoadFromFile(out() + "obr/001_nahled.jpg");
    // Without the option the same photograph comes out at 800 x 553, as the first test shows.
    EXPECT_EQ(image.Width(), 450);
    EXPECT_EQ(image.Height(), 311);
    EXPECT_EQ(preview.Width(), 120);  // still shrunk to the preview's limit
}

TEST_F(GalerieCli, MissingPhotographIsAnErrorWithItsFullPath) {
    const std::string missing = dir.File("nowhere.jpg");
    // A photograph that cannot be read exits with 1; bad options exit with 2.
    EXPECT_EQ(Wait(Start({"-q", "-o", out(), "--jobs", "1", missing}, dir)), 1);
    EXPECT_EQ(Slurp(dir.File("stderr.txt")), "Fotografie 1 (" + missing + "): Cannot open file \"" + missing +
                                                 "\". No such file or directory. (soubor nebo složka neexistuje)\n");
}

TEST_F(GalerieCli, BadOptionsPrintTheirLineWithAHintAndExitTwo) {
    EXPECT_EQ(Wait(Start({"--frobnicate"}, dir)), 2);
    EXPECT_EQ(Slurp(dir.File("stderr.txt")), "galerie-cli: neznámá volba --frobnicate\nNápověda: galerie-cli --help\n");
    EXPECT_EQ(Wait(Start({"-q", "--width", "abc", "-o", out(), test::TestPhoto("camera-le/olympus_c960.jpg")}, dir)),
              2);
    // Only the beginning is compared, as more text may follow the message.
    EXPECT_TRUE(
        Slurp(dir.File("stderr.txt")).starts_with("galerie-cli: volba --width chce celé číslo nejméně 2, ne 'abc'"));
    // The bad value must be refused before the output folder is made.
    EXPECT_FALSE(DirectoryExists(out()));
}

TEST_F(GalerieCli, VersionPrintsTheProjectVersionAndExitsZero) {
    EXPECT_EQ(Wait(Start({"--version"}, dir)), 0);
    // The macro has to be a string literal, because the compiler joins it with its neighbours.
    EXPECT_EQ(Slurp(dir.File("stdout.txt")), "galerie-cli " GALERIE_PROJECT_VERSION "\n");
    EXPECT_EQ(Slurp(dir.File("stderr.txt")), "");
}

TEST_F(GalerieCli, CtrlCStopsLikeTheStopCommand) {
    // Many conversions, so the run is still busy when the signal comes.
    std::vector<std::string> args = {"-q", "-o", out(), "--jobs", "1"};
    for (int i = 0; i < 40; ++i) args.push_back(test::TestPhoto("orientation/landscape_1.jpg"));
    Process p = Start(args, dir);
    // The deadline keeps a run that never writes a preview from hanging the test; the check for
    // that preview below then fails.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!FileExists(out() + "obr/001_nahled.jpg") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The child has not been waited for yet, so its pid cannot have passed to another process even
    // if it has already ended.
    kill(p.pid, SIGINT);
    EXPECT_EQ(Wait(p), 130);
    // Stopping keeps the images already written, but the last photograph is never reached and no
    // page is written.
    EXPECT_TRUE(FileExists(out() + "obr/001_nahled.jpg"));
    EXPECT_FALSE(FileExists(out() + "obr/040.jpg"));
    EXPECT_FALSE(FileExists(out() + "index.htm"));
}

// The program finds its theme beside itself in the build folder, with nothing set in the
// environment. The table keeps the classic page's rows and filler cells; each photograph's
// cell is the theme's own: a real link around a preview that states its written size.
TEST_F(GalerieCli, ModernThemeWritesItsOwnCellsInTheClassicRows) {
    ::unsetenv("GALERIE_DATA_DIR");
    const std::string photo = test::TestPhoto("camera-le/olympus_c960.jpg");
    // Two photographs in rows of three leave one filler cell to compare.
    ASSERT_EQ(Wait(Start({"-q", "--dates", "--per-row", "3", "-o", dir.Slash() + "classic", photo, photo}, dir)), 0)
        << Slurp(dir.File("stderr.txt"));
    ASSERT_EQ(Wait(Start({"-q", "--dates", "--per-row", "3", "--theme", "modern", "--title", "A&B", "-o",
                          dir.Slash() + "modern", photo, photo},
                         dir)),
              0)
        << Slurp(dir.File("stderr.txt"));
    const std::string classic = Slurp(dir.Slash() + "classic/index.htm");
    const std::string modern = Slurp(dir.Slash() + "modern/index.htm");
    // Cuts from the first row's opening to the last row's end; the 7 is the length of "</TR>\r\n".
    // A page without rows gives an empty string.
    auto table = [](const std::string& page) {
        const auto start = page.find("\r\n<TR>\r\n"), end = page.rfind("</TR>\r\n");
        return start == std::string::npos || end == std::string::npos ? std::string()
                                                                      : page.substr(start, end + 7 - start);
    };
    // The table with each photograph's cell reduced to a mark: rows and fillers only.
    auto layout = [](std::string table) {
        // Stepping 4 past each "<TD>" keeps the search from finding the same cell again. It also
        // stays right after a replacement, which changes only what follows the tag.
        for (std::size_t at = 0; (at = table.find("<TD>", at)) != std::string::npos; at += 4) {
            const auto end = table.find("</TD>", at);
            // A filler stays as it is; any other cell becomes "<TD>photo</TD>", so the themes may
            // differ inside it.
            if (table.compare(at, end - at, "<TD>&nbsp;") != 0) table.replace(at + 4, end - at - 4, "photo");
        }
        return table;
    };
    // Without this, two empty tables would compare as equal below.
    EXPECT_NE(table(classic).find("<TD>&nbsp;</TD>"), std::string::npos);  // the filler is there too
    EXPECT_EQ(layout(table(modern)), layout(table(classic)));
    for (const char* k : {"1", "2"}) {
        // 1.33 is 120 / 90 to two decimals.
        const std::string cell =
            std::string("<TD><a href=obr/00") + k + ".jpg style=--r:1.33><img src=obr/00" + k +
            "_nahled.jpg width=120 height=90 alt=\"Fotografie " + k +
            " z 2, 08.11.2000\" decoding=async><small aria-hidden=true>08.11.<wbr>2000</small></a>";
        EXPECT_NE(table(modern).find(cell), std::string::npos) << cell;
    }
    EXPECT_EQ(table(modern).find("javascript:"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(modern.rfind("<!DOCTYPE html>\r\n<html lang=\"cs\">\r\n", 0), 0u);
    EXPECT_NE(modern.find("\r\n<title>A&amp;B</title>\r\n"), std::string::npos);
    // "</html>\r\n" is 9 bytes, so nothing may follow the closing tag.
    EXPECT_EQ(modern.substr(modern.size() - 9), "</html>\r\n");
}

}  // namespace
}  // namespace galerie
