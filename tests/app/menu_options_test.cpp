// Each option of the Možnosti menu sets what the matching galerie-cli option sets, and a
// window run with it makes the very files galerie-cli makes with that option: previews,
// display images, page and manifest, byte for byte.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "app/form_settings.h"
#include "common/testdata.h"
#include "gallery/default_page_text.h"
#include "window_gallery.h"

namespace galerie::test {
namespace {

const char kTitle[] = "Dovolená <u moře>";

struct MenuOptionCase {
    const char* name;
    std::function<void(TTestForm&)> choose;
    std::vector<std::string> cliOptions;
    // What the window's settings then say; true when as the option says.
    std::function<bool(TTestForm&)> set;
    bool changesFiles;  // the option's files differ from those of the defaults
};

void Trigger(QAction& action) { action.trigger(); }

std::vector<std::string> Lines(int count, const std::function<std::string(int)>& line) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(line(i));
    return lines;
}
std::vector<std::string> HeaderOf(TTestForm& f) {
    return Lines(f.Settings().HeaderLineCount(), [&f](int i) { return f.Settings().HeaderLine(i); });
}
std::vector<std::string> FooterOf(TTestForm& f) {
    return Lines(f.Settings().FooterLineCount(), [&f](int i) { return f.Settings().FooterLine(i); });
}
bool HeaderHas(TTestForm& f, const std::string& part) {
    for (const std::string& line : HeaderOf(f))
        if (line.find(part) != std::string::npos) return true;
    return false;
}

const MenuOptionCase kOptions[] = {
    {"keep-going",
     [](TTestForm& f) { Trigger(f.Menu.KeepGoing); },
     {"-k"},
     [](TTestForm& f) { return f.Menu.KeepGoing.isChecked(); },
     false},
    {"orientation-all",
     [](TTestForm& f) { Trigger(f.Menu.OrientationAll); },
     {"--orientation", "all"},
     [](TTestForm& f) { return f.Settings().OrientationMode() == TOrientationMode::All; },
     true},
    {"no-enlarge",
     [](TTestForm& f) { Trigger(f.Menu.NoEnlarge); },
     {"--no-enlarge"},
     [](TTestForm& f) { return !f.Settings().EnlargeSmallPhotographs(); },
     true},
    {"modern-theme",
     [](TTestForm& f) { Trigger(f.Menu.ModernTheme); },
     {"--theme", "modern"},
     [](TTestForm& f) { return HeaderHas(f, "<title>Galerie</title>"); },
     true},
    {"classic-theme-again",
     [](TTestForm& f) {
         Trigger(f.Menu.ModernTheme);
         Trigger(f.Menu.ClassicTheme);
     },
     {"--theme", "classic"},
     [](TTestForm& f) { return HeaderOf(f) == DefaultHeaderLines() && FooterOf(f) == DefaultFooterLines(); },
     false},
    {"title",
     [](TTestForm& f) {
         Trigger(f.Menu.ModernTheme);
         f.titleAnswers.push_back(QString::fromUtf8(kTitle));
         Trigger(f.Menu.Title);
     },
     {"--theme", "modern", "--title", kTitle},
     [](TTestForm& f) { return HeaderHas(f, "<title>Dovolená &lt;u moře&gt;</title>"); },
     true},
    {"title-kept-by-a-theme-chosen-after",
     [](TTestForm& f) {
         f.titleAnswers.push_back(QString::fromUtf8(kTitle));
         Trigger(f.Menu.Title);  // the classic page has no title element: refused, kept for later
         Trigger(f.Menu.ModernTheme);
     },
     {"--theme", "modern", "--title", kTitle},
     [](TTestForm& f) { return HeaderHas(f, "<title>Dovolená &lt;u moře&gt;</title>"); },
     true},
};

class MenuOptions : public WindowGallery {
public:
    void SetUp() override {
        WindowGallery::SetUp();
        // Upside down by its EXIF code 3: turned only when all eight codes are followed.
        const std::string upsideDown = Photos() + "vyhled-z-rozhledny.jpg";
        std::filesystem::copy_file(TestPhoto("orientation/landscape_3.jpg"), upsideDown);
        list.push_back(upsideDown);
    }
};

TEST_F(MenuOptions, EachSetsWhatItsCommandLineOptionSetsAndMakesTheSameFiles) {
    const auto defaults = FreshTree();
    int n = 0;
    for (const MenuOptionCase& c : kOptions) {
        SCOPED_TRACE(c.name);
        const std::string window = dir.Slash() + "window-" + std::to_string(n) + "/";
        const std::string cli = dir.Slash() + "cli-" + std::to_string(n++) + "/";
        TTestForm form;
        WindowRun(form, window, c.choose);
        EXPECT_TRUE(c.set(form));
        ASSERT_FALSE(form.boxes.empty());
        EXPECT_EQ(form.boxes.back().text, "  Galerie je vytvořena.");

        const TCliResult r = Run(cli, c.cliOptions);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto made = FilesBelow(window);
        for (const char* name : {"index.htm", "galerie-manifest.json", "obr/001_nahled.jpg", "obr/007.jpg"})
            EXPECT_TRUE(made.count(name)) << name;
        EXPECT_EQ(made, FilesBelow(cli));
        EXPECT_EQ(made != defaults, c.changesFiles);
    }
}

}  // namespace
}  // namespace galerie::test
