// The modern theme's page: each cell a real link around a preview that states the size
// read from the written file, its place, its date and whether it loads lazily; the classic
// page's cells never appear in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "gallery/modern_page_cell.h"
#include "platform/files.h"

namespace galerie {
namespace {

struct CellCase {
    const char* name;
    TModernCell cell;
    std::string expected;
};

TEST(ModernPhotoCell, WritesLinkProportionsSizeAltLazinessAndShortDate) {
    const std::vector<CellCase> cases = {
        {"first row, size known, no date",
         {"obr/", "obr/", "003", 3, 300, TFrameSize{120, 90}, "", false},
         "<a href=obr/003.jpg style=--r:1.33><img src=obr/003_nahled.jpg width=120 height=90 alt=\"Fotografie 3 z "
         "300\" decoding=async></a>"},
        {"later row, portrait, dated: the date in the alt and, hidden from screen readers, below, breakable before the "
         "year",
         {"obr/", "obr/", "012", 12, 40, TFrameSize{68, 90}, "2010:05:28 09:03:00", true},
         "<a href=obr/012.jpg style=--r:.76><img src=obr/012_nahled.jpg width=68 height=90 alt=\"Fotografie 12 z "
         "40, 28.05.2010\" loading=lazy decoding=async><small aria-hidden=true>28.05.<wbr>2010</small></a>"},
        {"size unknown: no proportions, width or height rather than wrong ones",
         {"obr/", "obr/", "001", 1, 1, std::nullopt, "", true},
         "<a href=obr/001.jpg><img src=obr/001_nahled.jpg alt=\"Fotografie 1 z 1\" loading=lazy decoding=async></a>"},
        {"markup in the names and the date stays text; encoded addresses need no quotes",
         {"f\"<x> =/", "f\"<x> =/", "p'&", 2, 2, TFrameSize{1, 1}, "<b>\":&':<i x", false},
         "<a href=f%22%3Cx%3E%20%3D/p%27%26.jpg style=--r:1><img src=f%22%3Cx%3E%20%3D/p%27%26_nahled.jpg width=1 "
         "height=1 alt=\"Fotografie 2 z 2, &lt;i.&amp;&#39;.&lt;b&gt;&quot;\" decoding=async><small "
         "aria-hidden=true>&lt;i.&amp;&#39;.<wbr>&lt;b&gt;&quot;</small></a>"},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModernPhotoCell(c.cell), c.expected);
    }
}

TEST(AspectRatioText, HundredthsRoundedWithoutNeedlessDigits) {
    const struct {
        TFrameSize size;
        const char* text;
    } cases[] = {
        {{120, 90}, "1.33"},   {{120, 80}, "1.5"},  {{90, 120}, ".75"}, {{120, 120}, "1"}, {{120, 40}, "3"},
        {{2, 3}, ".67"},       {{120, 59}, "2.03"}, {{1, 20}, ".05"},   {{1, 199}, ".01"}, {{1, 201}, ""},
        {{65535, 1}, "65535"}, {{0, 90}, ""},       {{90, 0}, ""},      {{-4, 3}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        EXPECT_EQ(AspectRatioText(c.size), c.text);
    }
}

TEST(ShortDate, DayMonthYearByPosition) {
    EXPECT_EQ(ShortDate("2010:05:28 09:03:00"), "28.05.2010");
    EXPECT_EQ(ShortDate("2010:05:28 "), "28.05.2010");
    EXPECT_EQ(ShortDate("2010:05:28"), "");  // no caption either
    EXPECT_EQ(ShortDate(""), "");
}

// A page of three photographs, two to a row, whose first two previews are on disk.
TEST(ModernIndexPage, CellsTakeTheWrittenPreviewsSizesAndTheFirstRowLoadsAtOnce) {
    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    settings.outputFolder = dir.Slash();
    settings.pageTheme = kModernTheme;
    settings.previewsPerRow = "2";
    settings.header = {"<main>"};
    settings.footer = {"</main>"};
    for (int i = 0; i < 3; ++i) host.sources.push_back(dir.File("photo" + std::to_string(i) + ".jpg"));
    std::filesystem::create_directory(dir.Path() / "obr");
    WriteWholeFile(dir.File("obr/001_nahled.jpg"), test::EncodeBaseline(test::PatternBitmap(37, 11)));
    WriteWholeFile(dir.File("obr/002_nahled.jpg"), test::EncodeBaseline(test::PatternBitmap(11, 37)));
    TGallery gallery(settings, host);
    gallery.WriteIndexPage();

    const auto bytes = ReadWholeFile(dir.File("index.htm"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "<main>\r\n<TR>\r\n"
              "<TD><a href=obr/001.jpg style=--r:3.36><img src=obr/001_nahled.jpg width=37 height=11 alt=\"Fotografie "
              "1 z 3\" decoding=async></a></TD>\r\n"
              "<TD><a href=obr/002.jpg style=--r:.3><img src=obr/002_nahled.jpg width=11 height=37 alt=\"Fotografie 2 "
              "z 3\" decoding=async></a></TD>\r\n"
              "</TR>\r\n<TR>\r\n"
              "<TD><a href=obr/003.jpg><img src=obr/003_nahled.jpg alt=\"Fotografie 3 z 3\" loading=lazy "
              "decoding=async></a></TD>\r\n"
              "<TD>&nbsp;</TD>\r\n"
              "</TR>\r\n</main>\r\n");
}

}  // namespace
}  // namespace galerie
