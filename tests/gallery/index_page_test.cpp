// The index page: header, the table of previews with fillers and date captions, footer;
// its reads, pumps and progress; its errors and what they leave on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <sstream>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/default_page_text.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "gallery/index_page_lines.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Splits at CR LF; every line, the last included, must end with it.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string PhotoCell(const std::string& folder, const std::string& stem, const std::string& caption = "") {
    return "<TD><div align=center><a href=\"javascript:display('" + folder + stem + ".jpg')\"><img src=\"" + folder +
           stem + "_nahled.jpg\" border=0></a>" + caption + "</div></TD>";
}
const std::string kFillerCell = "<TD>&nbsp;</TD>";

// A page of one photograph made with this image folder and name prefix has this cell.
struct CellCase {
    std::string imageFolder;
    std::string namePrefix;
    std::string cell;
};

class IndexPage : public ::testing::Test {
protected:
    // Each case's page of one photograph, one cell per row.
    void ExpectCells(std::span<const CellCase> cases) {
        AddSources(1);
        settings.previewsPerRow = "1";
        for (const CellCase& c : cases) {
            SCOPED_TRACE("folder '" + c.imageFolder + "', prefix '" + c.namePrefix + "'");
            settings.imageFolder = c.imageFolder;
            settings.namePrefix = c.namePrefix;
            gallery.WriteIndexPage();
            EXPECT_EQ(PageLines(), (std::vector<std::string>{"<TR>", c.cell, "</TR>"}));
        }
    }
    void SetUp() override { settings.outputFolder = dir.Slash(); }
    void AddSources(int n) {
        for (int i = 0; i < n; ++i) host.sources.push_back(dir.File("photo" + std::to_string(i + 1) + ".jpg"));
    }
    std::string PagePath() const { return dir.File("index.htm"); }
    std::vector<std::string> PageLines() { return CrLfLines(ReadText(PagePath())); }
    // Files in the output folder other than the page itself (a temporary left behind).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            if (entry.path().filename() != "index.htm" && entry.path().extension() != ".jpg")
                names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
};

// The window's default header, typed out here line by line, with its trailing blanks.
const char* const kDefaultHeader[] = {
    "<script language='javascript'>",
    "function display(obrazek) {",
    " html = \"<HTML><HEAD><TITLE></TITLE>\" +",
    "  \"</HEAD><BODY LEFTMARGIN=0\" ",
    "  + \"MARGINWIDTH=0 TOPMARGIN=0 MARGINHEIGHT=0><CENTER>\" ",
    "  + \"<table width=100% heigth=100%><tr><td><a href=javascript:self.close()><IMG SRC='\" + obrazek + \"' BORDER=0 "
    "alt=Zavřít  NAME=image \" ",
    "  + \"onload='window.resizeTo(document.image.width+23,document.image.height+94)'></a></td></tr></table>\"",
    "  + \"</CENTER>\" ",
    "  + \"</BODY></HTML>\";",
    " popup=",
    " window.open",
    "  ('','image',",
    "  'toolbar=0,location=0,directories=0,menuBar=0,scrollbars=0,resizable=1');",
    " popup.document.open();",
    " popup.document.write(html);",
    " popup.document.focus();",
    " popup.document.close()",
    " };",
    "</SCRIPT>",
    "<html>",
    "<body>",
    "<table cellpadding=10>",
};

std::size_t Utf8Length(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TEST(DefaultPageText, HeaderAndFooterLinesAreExact) {
    const std::size_t lengths[] = {30, 27, 39, 30, 56, 136, 103, 16, 21, 7, 12, 14, 75, 23, 28, 24, 23, 3, 9, 6, 6, 22};
    const std::vector<std::string>& header = DefaultHeaderLines();
    ASSERT_EQ(header.size(), 22u);
    for (std::size_t i = 0; i < header.size(); ++i) {
        EXPECT_EQ(header[i], kDefaultHeader[i]) << "line " << i + 1;
        EXPECT_EQ(Utf8Length(header[i]), lengths[i]) << "line " << i + 1;
    }
    EXPECT_EQ(DefaultFooterLines(), (std::vector<std::string>{"</table>", "</body>", "</html>"}));
}

// The whole default page for three photographs, seven to a row, byte for byte.
TEST_F(IndexPage, DefaultPageIsByteExact) {
    settings.header = DefaultHeaderLines();
    settings.footer = DefaultFooterLines();
    AddSources(3);
    gallery.WriteIndexPage();

    std::string expected;
    for (const char* line : kDefaultHeader) expected += std::string(line) + "\r\n";
    expected +=
        "<TR>\r\n"
        "<TD><div align=center><a href=\"javascript:display('obr/001.jpg')\"><img src=\"obr/001_nahled.jpg\" "
        "border=0></a></div></TD>\r\n"
        "<TD><div align=center><a href=\"javascript:display('obr/002.jpg')\"><img src=\"obr/002_nahled.jpg\" "
        "border=0></a></div></TD>\r\n"
        "<TD><div align=center><a href=\"javascript:display('obr/003.jpg')\"><img src=\"obr/003_nahled.jpg\" "
        "border=0></a></div></TD>\r\n"
        "<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n"
        "<TD>&nbsp;</TD>\r\n"
        "</TR>\r\n"
        "</table>\r\n"
        "</body>\r\n"
        "</html>\r\n";
    EXPECT_EQ(ReadText(PagePath()), expected);
    EXPECT_TRUE(Leftovers().empty());
}

// The table's shape for a list length and a row length: rows of cells, photographs
// numbered across rows, fillers after the list's end.
struct ShapeCase {
    int entries;
    std::string perRow;
    std::vector<std::vector<int>> rows;  // photograph number per cell, 0 for a filler
};

std::vector<std::string> TableLines(const std::vector<std::vector<int>>& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        lines.push_back("<TR>");
        for (int k : row) {
            char stem[8];
            std::snprintf(stem, sizeof stem, "%03d", k);
            lines.push_back(k ? PhotoCell("obr/", stem) : kFillerCell);
        }
        lines.push_back("</TR>");
    }
    return lines;
}

TEST_F(IndexPage, TableShapeFollowsListAndRowLength) {
    std::vector<int> fifteen;
    const ShapeCase cases[] = {
        {7, "7", {{1, 2, 3, 4, 5, 6, 7}}},
        {8, "7", {{1, 2, 3, 4, 5, 6, 7}, {8, 0, 0, 0, 0, 0, 0}}},
        {1, "7", {{1, 0, 0, 0, 0, 0, 0}}},
        {15, "1", {{1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}, {14}, {15}}},
        {5, "2", {{1, 2}, {3, 4}, {5, 0}}},
        {3, "-7", {}},
        {0, "7", {}},
        {4, " $2", {{1, 2}, {3, 4}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, row length '" + c.perRow + "'");
        host.sources.clear();
        AddSources(c.entries);
        settings.previewsPerRow = c.perRow;
        settings.header = {"<head>"};
        settings.footer = {"<foot>"};
        gallery.WriteIndexPage();
        std::vector<std::string> expected = {"<head>"};
        for (const std::string& line : TableLines(c.rows)) expected.push_back(line);
        expected.push_back("<foot>");
        EXPECT_EQ(PageLines(), expected);
    }
}

// Rows are counted once with the first row length; each row then reads its own.
TEST_F(IndexPage, RowLengthIsReadAgainAtEveryRow) {
    AddSources(5);
    settings.previewsPerRow = "2";  // 3 rows
    host.onPump = [&](int n) {
        if (n == 2) settings.previewsPerRow = "3";  // during the first row's first cell
    };
    gallery.WriteIndexPage();
    EXPECT_EQ(PageLines(), TableLines({{1, 2}, {3, 4, 5}, {0, 0, 0}}));
    EXPECT_EQ(settings.ReadsOf("PreviewsPerRow"), 1 + 3);
}

// Pumps before each header line, each row, once per cell and around each footer line;
// the progress shows every cell's number, fillers included.
TEST_F(IndexPage, PumpsAndProgress) {
    AddSources(8);
    settings.header = {"a", "b"};
    settings.footer = {"c"};
    host.progressPosition = -1;
    std::vector<int> positionAtPump;
    host.onPump = [&](int) { positionAtPump.push_back(host.progressPosition); };
    gallery.WriteIndexPage();
    EXPECT_EQ(host.pumps, 2 + 2 + 14 + 2);
    std::vector<int> cells(14);
    for (int j = 0; j < 14; ++j) cells[j] = j;
    EXPECT_EQ(host.positions, cells);
    // Pumps 0 and 1 are the header's, 2 the first row's; cell pumps come right after
    // their progress update; pump 10 is the second row's, 11 cell 7's.
    EXPECT_EQ(positionAtPump[2], -1);
    EXPECT_EQ(positionAtPump[3], 0);
    EXPECT_EQ(positionAtPump[10], 6);
    EXPECT_EQ(positionAtPump[11], 7);
    EXPECT_EQ(host.state, TRunState::Idle);  // no stop test, nothing touches the state
}

TEST_F(IndexPage, NoStopTestWhileWriting) {
    AddSources(2);
    host.state = TRunState::Running;
    host.onPump = [&](int) { host.state = TRunState::Stopped; };  // a stop request at every pump
    EXPECT_NO_THROW(gallery.WriteIndexPage());
    EXPECT_EQ(PageLines(), TableLines({{1, 2, 0, 0, 0, 0, 0}}));
}

TEST_F(IndexPage, PrefixAndFolderInTheLinks) {
    AddSources(12);
    settings.namePrefix = "x";
    settings.imageFolder = "foto/";
    settings.previewsPerRow = "12";
    gallery.WriteIndexPage();
    const std::vector<std::string> lines = PageLines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[12], PhotoCell("foto/", "x012"));
    EXPECT_EQ(lines[12],
              "<TD><div align=center><a href=\"javascript:display('foto/x012.jpg')\"><img src=\"foto/x012_nahled.jpg\" "
              "border=0></a></div></TD>");
}

// Names of letters, digits, "_", "-", "." and "/" give the cells they always gave, typed
// out here as the page had them before its addresses were encoded.
TEST_F(IndexPage, PlainPrefixAndFolderGiveTheCellsAsBefore) {
    const CellCase cases[] = {
        {"obr/", "",
         "<TD><div align=center><a href=\"javascript:display('obr/001.jpg')\"><img src=\"obr/001_nahled.jpg\" "
         "border=0></a></div></TD>"},
        {"", "",
         "<TD><div align=center><a href=\"javascript:display('001.jpg')\"><img src=\"001_nahled.jpg\" "
         "border=0></a></div></TD>"},
        {"../Foto_2010-05.28/a/", "DSC_0.x-",
         "<TD><div align=center><a href=\"javascript:display('../Foto_2010-05.28/a/DSC_0.x-001.jpg')\"><img "
         "src=\"../Foto_2010-05.28/a/DSC_0.x-001_nahled.jpg\" border=0></a></div></TD>"},
        {"ABCXYZ/abcxyz/0123456789/", "Zz9",
         "<TD><div align=center><a href=\"javascript:display('ABCXYZ/abcxyz/0123456789/Zz9001.jpg')\"><img "
         "src=\"ABCXYZ/abcxyz/0123456789/Zz9001_nahled.jpg\" border=0></a></div></TD>"},
        {"obr", "/",  // joined as they are, without a separator
         "<TD><div align=center><a href=\"javascript:display('obr/001.jpg')\"><img src=\"obr/001_nahled.jpg\" "
         "border=0></a></div></TD>"},
    };
    ExpectCells(cases);
}

// Any other character of a name is percent-encoded in both addresses, and the display
// image's address again inside the javascript: link, which the browser percent-decodes
// before running it: no name ends the attribute, the string or the path.
TEST_F(IndexPage, OtherCharactersOfPrefixAndFolderAreEncodedInBothLinks) {
    const CellCase cases[] = {
        {"o\"><img src=x onerror=f()>/", "Eva's a%20#?b ",
         "<TD><div align=center><a href=\"javascript:display('"
         "o%2522%253E%253Cimg%2520src%253Dx%2520onerror%253Df%2528%2529%253E/"
         "Eva%2527s%2520a%252520%2523%253Fb%2520001.jpg"
         "')\"><img src=\"o%22%3E%3Cimg%20src%3Dx%20onerror%3Df%28%29%3E/Eva%27s%20a%2520%23%3Fb%20001_nahled.jpg\" "
         "border=0></a></div></TD>"},
        {"a');f();('/", "V\xC3\xBDlet\\ ",  // "Výlet\ "
         "<TD><div align=center><a href=\"javascript:display('a%2527%2529%253Bf%2528%2529%253B%2528%2527/"
         "V%25C3%25BDlet%255C%2520001.jpg')\"><img src=\"a%27%29%3Bf%28%29%3B%28%27/V%C3%BDlet%5C%20001_nahled.jpg\" "
         "border=0></a></div></TD>"},
        {"Eva's/", "p\t\n",
         "<TD><div align=center><a href=\"javascript:display('Eva%2527s/p%2509%250A001.jpg')\"><img "
         "src=\"Eva%27s/p%09%0A001_nahled.jpg\" border=0></a></div></TD>"},
    };
    ExpectCells(cases);
}

TEST_F(IndexPage, EmptyHeaderAndFooterLeaveTheTableOnly) {
    AddSources(1);
    gallery.WriteIndexPage();
    EXPECT_EQ(PageLines(), TableLines({{1, 0, 0, 0, 0, 0, 0}}));
}

TEST(PageText, SplitAtLineBreaksWithoutATrailingEmptyLine) {
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},
        {" a \r\n\tb ", {" a ", "\tb "}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(SplitPageText(text), lines) << text;
}

// A header text ending with a line break gives no extra empty line in the page.
TEST_F(IndexPage, HeaderTextEndingWithALineBreak) {
    settings.header = SplitPageText("<html>\r\n<body>\r\n");
    settings.footer = SplitPageText("</body>\n");
    gallery.WriteIndexPage();
    EXPECT_EQ(ReadText(PagePath()), "<html>\r\n<body>\r\n</body>\r\n");
}

// Lines are written as given: an empty line in the header stays, nothing is added.
TEST_F(IndexPage, HeaderLinesAreWrittenVerbatim) {
    settings.header = {"<b>&amp;</b> \"x\"", "", "\t<i>ř</i> "};
    gallery.WriteIndexPage();
    EXPECT_EQ(ReadText(PagePath()), "<b>&amp;</b> \"x\"\r\n\r\n\t<i>ř</i> \r\n");
}

// Entries removed while the page pumps turn the cells past the new end into fillers.
TEST_F(IndexPage, EntriesRemovedDuringThePageBecomeFillers) {
    AddSources(4);
    settings.previewsPerRow = "4";
    host.onPump = [&](int n) {
        if (n == 3) host.sources.resize(2);  // during cell 1
    };
    gallery.WriteIndexPage();
    EXPECT_EQ(PageLines(), TableLines({{1, 2, 0, 0}}));
}

// The two links of a cell read the image folder one after the other, the display image's
// first: a change between the two reads shows in the cell, the same for every cell.
TEST(IndexPageReads, EachLinkOfACellReadsTheImageFolderItself) {
    struct TFolderChangingAtEveryRead : test::FakeSettings {
        std::string ImageFolder() override { return "f" + std::to_string(++folderReads) + "/"; }
        int folderReads = 0;
    } settings;
    test::TempDir dir;
    settings.outputFolder = dir.Slash();
    settings.previewsPerRow = "2";
    test::FakeHost host;
    host.sources = {dir.File("a.jpg"), dir.File("b.jpg")};
    TGallery gallery{settings, host};
    gallery.WriteIndexPage();
    auto cell = [](const std::string& displayFolder, const std::string& previewFolder, const std::string& stem) {
        return "<TD><div align=center><a href=\"javascript:display('" + displayFolder + stem + ".jpg')\"><img src=\"" +
               previewFolder + stem + "_nahled.jpg\" border=0></a></div></TD>";
    };
    EXPECT_EQ(CrLfLines(ReadText(dir.File("index.htm"))),
              (std::vector<std::string>{"<TR>", cell("f1/", "f2/", "001"), cell("f3/", "f4/", "002"), "</TR>"}));
    EXPECT_EQ(settings.folderReads, 4);
}

// A front end that only wants to know which photograph ended a run (the window) leaves
// nothing out: the page still counts the list afresh at every cell.
TEST_F(IndexPage, FailuresThatEndTheRunLeaveThePageCountingTheListAfresh) {
    struct TWhichOneFailed : TConversionFailures {
        bool KeepGoing() const override { return false; }
        void Failed(int, const std::exception&) override {}
        bool LeftOut(int) const override { return false; }
    } failures;
    gallery.SetConversionFailures(&failures);
    AddSources(4);
    settings.previewsPerRow = "4";
    host.onPump = [&](int n) {
        if (n == 3) host.sources.resize(2);  // during cell 1
    };
    gallery.WriteIndexPage();
    EXPECT_EQ(PageLines(), TableLines({{1, 2, 0, 0}}));
}

TEST(DateCaption, TakesCharactersByPosition) {
    const std::pair<std::string, std::string> cases[] = {
        {"2010:05:28 14:03:59", "28.05.2010  14:03:59"},
        {"2010:05:28X", "28.05.2010 X"},
        {"abcdefghijklmn", "ij.fg.abcd klmn"},
        {"2010:05:28 <b>&'\"", "28.05.2010  &lt;b&gt;&amp;&#39;&quot;"},
    };
    for (const auto& [dateTime, text] : cases)
        EXPECT_EQ(DateCaption(dateTime), std::string(kCaptionStart) + text + kCaptionEnd) << dateTime;
    EXPECT_EQ(DateCaption("2010:05:28"), "");
    EXPECT_EQ(DateCaption(""), "");
    // At most 255 characters from the 11th on.
    const std::string longDate = "2010:05:28" + std::string(300, '9');
    EXPECT_EQ(DateCaption(longDate), std::string(kCaptionStart) + "28.05.2010 " + std::string(255, '9') + kCaptionEnd);
}

class IndexPageDates : public IndexPage {
protected:
    std::string Photo(const std::string& name, const test::ExifFields& fields) {
        const std::string path = dir.File(name);
        test::WriteJpegWithExif(path, test::FlatBitmap(8, 8, 9, 9, 9), fields);
        return path;
    }
};

TEST_F(IndexPageDates, CaptionsFromExifDates) {
    host.sources = {
        Photo("a.jpg", test::ExifFields::DateTime("2010:05:28 14:03:59")),
        Photo("b.jpg", test::ExifFields::DateTime("2010:05:28")),
        dir.File("c.jpg"),
        Photo("d.jpg", test::ExifFields::DateTime("2010:05:28 <script>alert('x')</script>")),
    };
    WriteWholeFile(host.sources[2], test::EncodeBaseline(test::FlatBitmap(8, 8, 9, 9, 9)));  // no EXIF
    settings.dateCaptions = true;
    settings.previewsPerRow = "4";
    gallery.WriteIndexPage();
    const std::vector<std::string> lines = PageLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], PhotoCell("obr/", "001",
                                  "<BR><center><strong><font size=1 face=Verdana, Arial, Helvetica, sans-serif>"
                                  "28.05.2010  14:03:59</font></strong></center>"));
    EXPECT_EQ(lines[2], PhotoCell("obr/", "002"));
    EXPECT_EQ(lines[3], PhotoCell("obr/", "003"));
    EXPECT_EQ(lines[4], PhotoCell("obr/", "004",
                                  std::string(kCaptionStart) +
                                      "28.05.2010  &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;" + kCaptionEnd));
}

TEST_F(IndexPageDates, CaptionsOffReadNoExif) {
    // The source cannot be read as EXIF: with captions off it is never opened.
    const std::string cut = dir.File("cut.jpg");
    WriteWholeFile(cut, {0xFF, 0xD8});
    host.sources = {cut};
    gallery.WriteIndexPage();
    EXPECT_EQ(PageLines(), TableLines({{1, 0, 0, 0, 0, 0, 0}}));

    settings.dateCaptions = true;
    EXPECT_THROW(gallery.WriteIndexPage(), EInOutError);
}

// Failures after the header: the page is written beside its target and renamed into place
// only when complete, so the previous page stays as it was and nothing is left behind.
struct FailureCase {
    int entries;
    std::string perRow;
    std::string message;
};

TEST_F(IndexPage, RowLengthErrorsComeAfterTheHeaderAndKeepThePreviousPage) {
    const FailureCase cases[] = {
        {3, "0", "Floating point division by zero"},
        {0, "0", "Invalid floating point operation"},
        {3, "abc", "'abc' is not a valid integer value"},
        {3, "7 ", "'7 ' is not a valid integer value"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.perRow);
        WriteWholeFile(PagePath(), {'o', 'l', 'd'});
        host.sources.clear();
        AddSources(c.entries);
        settings.header = DefaultHeaderLines();
        settings.previewsPerRow = c.perRow;
        settings.reads.clear();
        host.pumps = 0;
        try {
            gallery.WriteIndexPage();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(settings.ReadsOf("HeaderLine"), 22);  // the header was written first
        EXPECT_EQ(host.pumps, 22);
        EXPECT_EQ(ReadText(PagePath()), "old");
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(IndexPage, BadRowLengthInALaterRowKeepsThePreviousPage) {
    WriteWholeFile(PagePath(), {'o', 'l', 'd'});
    AddSources(8);
    host.onPump = [&](int n) {
        if (n == 2) settings.previewsPerRow = "x";
    };
    EXPECT_THROW(gallery.WriteIndexPage(), EConvertError);
    EXPECT_EQ(ReadText(PagePath()), "old");
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(IndexPage, ErrorWithoutAPreviousPageLeavesNoFile) {
    AddSources(2);
    settings.previewsPerRow = "0";
    EXPECT_THROW(gallery.WriteIndexPage(), EMathError);
    EXPECT_FALSE(fs::exists(PagePath()));
    EXPECT_TRUE(Leftovers().empty());
}

// A page that cannot be created fails at once, before any pump, naming the page's path.
TEST_F(IndexPage, MissingFolderFailsBeforeWriting) {
    settings.outputFolder = dir.Slash() + "missing/";
    settings.header = {"a"};
    try {
        gallery.WriteIndexPage();
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + dir.Slash() + "missing/index.htm\". No such file or directory");
    }
    EXPECT_EQ(host.pumps, 0);
}

TEST_F(IndexPage, FolderInThePagesPlaceFails) {
    fs::create_directory(PagePath());
    EXPECT_THROW(gallery.WriteIndexPage(), EInOutError);
    EXPECT_EQ(host.pumps, 0);
}

// The output folder is joined without a separator: c:\galerie gives c:\galerieindex.htm.
TEST_F(IndexPage, FolderJoinedWithoutSeparator) {
    settings.outputFolder = dir.Slash() + "gal";
    gallery.WriteIndexPage();
    EXPECT_TRUE(FileExists(dir.File("galindex.htm")));
}

TEST_F(IndexPage, ReplacingKeepsThePagesPermissions) {
    WriteWholeFile(PagePath(), {'o', 'l', 'd'});
    fs::permissions(PagePath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    AddSources(1);
    gallery.WriteIndexPage();
    EXPECT_EQ(fs::status(PagePath()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_NE(ReadText(PagePath()), "old");
}

}  // namespace
}  // namespace galerie
