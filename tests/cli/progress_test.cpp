// Progress on stderr: the engine also reads the list and moves the position while it
// writes the page, and neither may announce a photograph again, move the bar back or
// past its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/progress_reporter.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "gallery/default_page_text.h"
#include "gallery/gallery.h"
#include "platform/files.h"

namespace galerie::cli {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// What was written to a temporary stream.
std::string Written(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The bar's name is cut by characters, never inside a UTF-8 character.
TEST(ShortenedName, CutsAtACharacterBoundary) {
    EXPECT_EQ(ShortenedName("kratke.jpg", 30), "kratke.jpg");
    const std::string czech = "Příliš žluťoučký kůň úpěl ďábelské ódy.jpg";  // 42 characters
    EXPECT_EQ(ShortenedName(czech, 30), "Příliš žluťoučký kůň úpěl ď...");
    std::string c35, c27;
    for (int i = 0; i < 35; ++i) c35 += "č";
    for (int i = 0; i < 27; ++i) c27 += "č";
    EXPECT_EQ(ShortenedName(c35, 30), c27 + "...");
    EXPECT_EQ(ShortenedName(std::string(31, 'a'), 30), std::string(27, 'a') + "...");
    EXPECT_EQ(ShortenedName(std::string(30, 'a'), 30), std::string(30, 'a'));
}

TEST(TProgressReporter, PlainLinesAnnounceEachPhotographOnceInWhateverOrderItBegins) {
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    TProgressReporter progress(out.get(), false, false);
    progress.Start(3);
    progress.Begin(2, "/p/b.jpg");  // jobs take photographs in any order
    progress.Begin(1, "/p/a.jpg");
    progress.Begin(2, "/p/b.jpg");  // read again for the display image or a date caption
    progress.Begin(3, "/p/c.jpg");
    progress.Begin(1, "/p/a.jpg");
    EXPECT_EQ(Written(out.get()), "2/3 /p/b.jpg\n1/3 /p/a.jpg\n3/3 /p/c.jpg\n");
}

TEST(TProgressReporter, BarNeverGoesBackNorPastItsEnd) {
    std::unique_ptr<std::FILE, FileCloser> out(std::tmpfile());
    TProgressReporter progress(out.get(), false, true);
    progress.Start(2);
    progress.Begin(1, "/p/a.jpg");
    progress.SetDone(1);
    progress.Begin(2, "/p/b.jpg");
    progress.SetDone(2);
    const std::string afterConversions = Written(out.get());
    for (int cell : {1, 2, 3, 4, 5, 6, 7}) progress.SetDone(cell);  // the page's table cells
    progress.Begin(1, "/p/a.jpg");
    EXPECT_EQ(Written(out.get()), afterConversions);
    EXPECT_NE(afterConversions.find("[########################] 2/2  b.jpg"), std::string::npos) << afterConversions;
}

// The engine's whole run with the bar drawn: two photographs and a row of seven cells,
// dates on, so the page moves the position past the photographs and reads the list again.
TEST(TCliHost, RunWithTheBarWritesTheWholeGallery) {
    test::TempDir dir;
    TCliOptions options;
    options.photos = {test::TestPhoto("camera-le/samsung_gt-i9000_galaxy_s.jpg"),
                      test::TestPhoto("decode/greyscale_tower.jpg")};
    options.outputFolder = dir.Slash() + "out/";
    options.headerLines = DefaultHeaderLines();
    options.footerLines = DefaultFooterLines();
    options.dateCaptions = true;
    std::unique_ptr<std::FILE, FileCloser> err(std::tmpfile());
    TProgressReporter progress(err.get(), false, true);
    std::ostringstream messages;
    TCliSettings settings(options);
    TCliHost host(options.photos, progress, messages, false);
    TGallery gallery(settings, host);
    gallery.GenerateOrStop();
    EXPECT_TRUE(FileExists(options.outputFolder + "index.htm"));
    EXPECT_EQ(messages.str(), std::string(kRunCompleteMessage) + "\n");
    const std::string bar = Written(err.get());
    EXPECT_EQ(bar.find("1/2", bar.find("2/2")), std::string::npos) << bar;
}

}  // namespace
}  // namespace galerie::cli
