#include "gallery/page_theme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "cli/options.h"
#include "common/temp_dir.h"
#include "gallery/default_page_text.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie::cli {
namespace {

std::vector<std::string> SourceThemeLines(const std::string& file) {
    const auto bytes = ReadWholeFile(std::string(GALERIE_THEMES_SOURCE_DIR) + "/modern/" + file);
    return SplitPageText(std::string(bytes.begin(), bytes.end()));
}

void WriteText(const std::string& path, const std::string& text) {
    WriteWholeFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The first line holding the text, or "" when none does.
std::string LineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return line;
    return {};
}

// The test program is not beside the build's share folder, as galerie-cli is: it names
// that folder as a user can.
class PageTheme : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("GALERIE_DATA_DIR", GALERIE_BUILD_DATA_DIR, 1); }
    void TearDown() override { ::unsetenv("GALERIE_DATA_DIR"); }
};

TEST_F(PageTheme, ClassicIsTheWindowsDefaultPageText) {
    const TCliOptions o = ParseOptions({"--theme", "classic", "a.jpg"});
    EXPECT_EQ(o.headerLines, DefaultHeaderLines());
    EXPECT_EQ(o.footerLines, DefaultFooterLines());
}

TEST_F(PageTheme, ModernIsTheThemesFilesFromTheBuildFolder) {
    const TCliOptions o = ParseOptions({"--theme=modern", "a.jpg"});
    EXPECT_EQ(o.headerLines, SourceThemeLines("header.htm"));
    EXPECT_EQ(o.footerLines, SourceThemeLines("footer.htm"));
    EXPECT_EQ(o.headerLines.front(), "<!DOCTYPE html>");
    EXPECT_EQ(LineWith(o.headerLines, "<title>"), "<title>Galerie</title>");
}

// --header and --footer replace the theme's own, whichever comes first on the line.
TEST_F(PageTheme, HeaderAndFooterFilesOverrideTheThemeInAnyOrder) {
    test::TempDir dir;
    WriteText(dir.File("h.htm"), "<mine>\n");
    WriteText(dir.File("f.htm"), "</mine>\n");
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--header", dir.File("h.htm"), "--theme", "modern", "a.jpg"},
                                               {"--theme", "modern", "--header", dir.File("h.htm"), "a.jpg"}}) {
        const TCliOptions o = ParseOptions(args);
        EXPECT_EQ(o.headerLines, (std::vector<std::string>{"<mine>"}));
        EXPECT_EQ(o.footerLines, SourceThemeLines("footer.htm"));
    }
    const TCliOptions both = ParseOptions({"--footer", dir.File("f.htm"), "--theme", "modern", "a.jpg"});
    EXPECT_EQ(both.headerLines, SourceThemeLines("header.htm"));
    EXPECT_EQ(both.footerLines, (std::vector<std::string>{"</mine>"}));
}

TEST_F(PageTheme, TitleIsEscapedIntoTheTitleAndTheHeading) {
    const TCliOptions o = ParseOptions({"--theme", "modern", "--title", "Výlet <b>\"A\" & 'B'</b>", "a.jpg"});
    const std::string escaped = "Výlet &lt;b&gt;&quot;A&quot; &amp; &#39;B&#39;&lt;/b&gt;";
    EXPECT_EQ(LineWith(o.headerLines, "<title>"), "<title>" + escaped + "</title>");
    EXPECT_EQ(LineWith(o.headerLines, "<h1>"), "<h1>" + escaped + "</h1>");
    // Only those two lines differ from the theme's.
    const auto theme = SourceThemeLines("header.htm");
    ASSERT_EQ(o.headerLines.size(), theme.size());
    int changed = 0;
    for (std::size_t i = 0; i < theme.size(); ++i) changed += o.headerLines[i] != theme[i];
    EXPECT_EQ(changed, 2);
}

TEST_F(PageTheme, TitleGoesIntoAnyHeaderWithATitleElement) {
    EXPECT_EQ(WithPageTitle({"<head><title>x</title></head>", "<h1></h1>"}, "&"),
              (std::vector<std::string>{"<head><title>&amp;</title></head>", "<h1>&amp;</h1>"}));
    EXPECT_EQ(WithPageTitle({"<title></title>"}, "T"), (std::vector<std::string>{"<title>T</title>"}));
}

TEST_F(PageTheme, BadThemeOrTitleIsAUsageError) {
    const std::vector<std::vector<std::string>> bad = {
        {"--theme", "Modern", "a.jpg"},
        {"--theme", "", "a.jpg"},
        {"--title", "T", "a.jpg"},  // the classic header has no <title> element
        {"--theme", "modern"},      // still needs photographs
    };
    for (const auto& args : bad) EXPECT_THROW(ParseOptions(args), UsageError);
}

// A theme whose files are missing from every folder says where it looked; a folder with
// only one of the two files does not count.
TEST_F(PageTheme, MissingThemeFilesNameTheFoldersSearched) {
    test::TempDir dir;
    ForceDirectories(dir.File("half/themes/modern"));
    WriteText(dir.File("half/themes/modern/header.htm"), "<h>\n");
    try {
        ThemePageText("modern", {dir.File("none"), dir.File("half")});
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(dir.File("none") + "/themes/modern/"), std::string::npos) << message;
        EXPECT_NE(message.find(dir.File("half") + "/themes/modern/"), std::string::npos) << message;
    }
    WriteText(dir.File("half/themes/modern/footer.htm"), "</h>\r\n");
    const TPageText found = ThemePageText("modern", {dir.File("none"), dir.File("half")});
    EXPECT_EQ(found.header, (std::vector<std::string>{"<h>"}));
    EXPECT_EQ(found.footer, (std::vector<std::string>{"</h>"}));
}

}  // namespace
}  // namespace galerie::cli
