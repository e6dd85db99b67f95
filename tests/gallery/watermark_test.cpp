// The watermark: the exact blend, the text tile (font, size, style, colour, margins),
// picture mode, placement in the bottom-right corner, clipping and failures.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "gallery/text_tile.h"
#include "gallery/watermark_blend.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

TRgbBitmap Crop(const TRgbBitmap& b, int left, int top, int width, int height) {
    TRgbBitmap out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) out.ScanLine(y)[x] = b.ScanLine(top + y)[left * 3 + x];
    return out;
}

// The image with the rectangle at (left, top) replaced by `area`.
TRgbBitmap Pasted(TRgbBitmap image, const TRgbBitmap& area, int left, int top) {
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width() * 3; ++x) image.ScanLine(top + y)[left * 3 + x] = area.ScanLine(y)[x];
    return image;
}

TRgbBitmap Decode(const std::string& path) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    TRgbBitmap b;
    jpeg.DecodeTo(b);
    return b;
}

// ---- The blend ------------------------------------------------------------------------

struct BlendCase {
    float visibility;
    std::uint8_t image, tile, expected;
};

TEST(WatermarkBlend, ExactValuesWithTruncation) {
    const BlendCase cases[] = {
        {0.9f, 0, 10, 8},                                              // 8.99999976... truncated, not 9
        {0.3f, 0, 10, 3},                                              // 3.0000001...
        {0.1f, 200, 255, 205},                                         // 205.0000000...
        {0.5f, 100, 255, 177},                                         // 177.5
        {0.0f, 123, 7, 123},   {1.0f, 123, 7, 7}, {0.7f, 255, 0, 76},  // 0.300000011920929 x 255 = 76.5000030...
        {0.2f, 0, 255, 51},                                            // 51.0000007...
    };
    for (const BlendCase& c : cases) {
        TRgbBitmap image = test::FlatBitmap(1, 1, c.image, c.image, c.image);
        BlendTile(image, test::FlatBitmap(1, 1, c.tile, c.tile, c.tile), 0, 0, c.visibility);
        EXPECT_EQ(image.ScanLine(0)[0], c.expected) << c.visibility << " " << int(c.image) << " " << int(c.tile);
    }
}

// Each visibility of the window's scale, written out exactly.
TEST(WatermarkBlend, VisibilityScaleValues) {
    const double exact[] = {0,
                            0.100000001490116119384765625,
                            0.20000000298023223876953125,
                            0.300000011920928955078125,
                            0.4000000059604644775390625,
                            0.5,
                            0.60000002384185791015625,
                            0.699999988079071044921875,
                            0.800000011920928955078125,
                            0.89999997615814208984375,
                            1};
    for (int p = 0; p <= 10; ++p) EXPECT_EQ(static_cast<double>(VisibilityFactor(p)), exact[p]) << p;
}

TEST(WatermarkBlend, EqualChannelsStayAtEveryVisibility) {
    for (int p = 0; p <= 10; ++p)
        for (int value : {0, 1, 77, 128, 254, 255}) {
            const auto v = static_cast<std::uint8_t>(value);
            TRgbBitmap image = test::FlatBitmap(2, 2, v, v, v);
            BlendTile(image, test::FlatBitmap(2, 2, v, v, v), 0, 0, VisibilityFactor(p));
            EXPECT_EQ(image, test::FlatBitmap(2, 2, v, v, v)) << p << " " << value;
        }
}

TEST(WatermarkBlend, ChannelsAreMixedSeparately) {
    TRgbBitmap image = test::FlatBitmap(1, 1, 0, 100, 200);
    BlendTile(image, test::FlatBitmap(1, 1, 200, 100, 0), 0, 0, 0.5f);
    EXPECT_EQ(image, test::FlatBitmap(1, 1, 100, 100, 100));
}

TEST(WatermarkBlend, ColumnsLeftOfTheImageAreSkipped) {
    const TRgbBitmap tile = test::PatternBitmap(5, 2);
    TRgbBitmap image = test::FlatBitmap(4, 3, 1, 2, 3);
    BlendTile(image, tile, -2, 1, 1.0f);
    EXPECT_EQ(Crop(image, 0, 1, 3, 2), Crop(tile, 2, 0, 3, 2));
    EXPECT_EQ(Crop(image, 3, 0, 1, 3), test::FlatBitmap(1, 3, 1, 2, 3));
    EXPECT_EQ(Crop(image, 0, 0, 4, 1), test::FlatBitmap(4, 1, 1, 2, 3));
}

TEST(WatermarkBlend, RowsOutsideTheImageFailBeforeAnyChange) {
    const TRgbBitmap before = test::PatternBitmap(6, 6);
    for (std::int64_t top : {-1, 3}) {
        TRgbBitmap image = before;
        try {
            BlendTile(image, test::FlatBitmap(3, 4, 0, 0, 0), 1, top, 1.0f);
            ADD_FAILURE() << "no error for top " << top;
        } catch (const EInvalidGraphicOperation& e) {
            EXPECT_STREQ(e.what(), "Scan line index out of range");
        }
        EXPECT_EQ(image, before);
    }
}

// ---- The text tile ------------------------------------------------------------------

TEST(WatermarkFont, EmHeightFromPointsAndScreenResolution) {
    struct Case {
        int points, dpi, pixels;
    };
    const Case cases[] = {
        {11, 96, 15},                       // 14.67
        {10, 96, 13},                       // 13.33
        {12, 96, 16},       {11, 120, 18},  // 18.33
        {3, 84, 4},                         // 3.5, half away from zero
        {5, 84, 6},                         // 5.83
        {1, 36, 1},                         // 0.5
        {12288, 96, 16384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WatermarkPixelSize(std::to_string(c.points), c.points, c.dpi), c.pixels)
            << c.points << "pt " << c.dpi;
        EXPECT_EQ(WatermarkFont("Courier New", c.pixels, false, false).pixelSize(), c.pixels);
    }
}

// Sizes that give no positive height, or one past the font engine's range, are refused
// like a size that is not an integer.
TEST(WatermarkFont, SizesOutOfRangeAreRefused) {
    for (int points : {0, -11, 12289, 2147483647}) {
        try {
            WatermarkPixelSize(std::to_string(points), points, 96);
            ADD_FAILURE() << points;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + std::to_string(points) + "' is not a valid integer value");
        }
    }
}

TEST(WatermarkFont, FaceStyleAndDefault) {
    const QString system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(WatermarkFont("Default", 15, false, false).family(), system);
    EXPECT_EQ(WatermarkFont("dEFAULT", 15, false, false).family(), system);
    EXPECT_EQ(WatermarkFont("Liberation Sans", 15, false, false).family(), "Liberation Sans");
    EXPECT_EQ(WatermarkFont(std::string(40, 'A'), 15, false, false).family(), QString(31, 'A'));

    struct Style {
        bool bold, italic;
    };
    for (Style s : {Style{true, false}, Style{true, true}, Style{false, true}, Style{false, false}}) {
        const QFont font = WatermarkFont("Courier New", 15, s.bold, s.italic);
        EXPECT_EQ(font.weight(), s.bold ? QFont::Bold : QFont::Normal);
        EXPECT_EQ(font.italic(), s.italic);
        EXPECT_FALSE(font.underline());
        EXPECT_FALSE(font.strikeOut());
    }
}

bool IsWhite(const TRgbBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + x * 3;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

TEST(TextTile, WhiteMarginsAroundTheTextInItsColour) {
    const QFont font = WatermarkFont("Liberation Sans", 30, true, false);
    const QString text = "MWM";
    const TTextTileLayout layout = MeasureTextTile(font, text);
    const QFontMetrics metrics(font);
    EXPECT_EQ(layout.width, metrics.horizontalAdvance(text) + 20);
    EXPECT_EQ(layout.height, metrics.ascent() + metrics.descent() + 5);

    for (TColor color : {TColor{0x0000FF}, TColor{0xFF0000}, TColor{0x00FF00}}) {
        SCOPED_TRACE(color);
        const TRgbBitmap tile = RenderTextTile(font, color, text, layout, 0);
        ASSERT_EQ(tile.Width(), layout.width);
        ASSERT_EQ(tile.Height(), layout.height);
        bool marginsWhite = true;
        for (int y = 0; y < tile.Height(); ++y)
            for (int x = 0; x < tile.Width(); ++x)
                if (y < 5 || x < 10 || x >= tile.Width() - 10) marginsWhite = marginsWhite && IsWhite(tile, x, y);
        EXPECT_TRUE(marginsWhite);
        // Inside the strokes the text has exactly its colour (0x00BBGGRR, stored B, G, R).
        const std::uint8_t want[3] = {std::uint8_t(color >> 16), std::uint8_t(color >> 8), std::uint8_t(color)};
        bool found = false;
        for (int y = 0; y < tile.Height() && !found; ++y)
            for (int x = 0; x < tile.Width() && !found; ++x)
                found = std::equal(want, want + 3, tile.ScanLine(y) + x * 3);
        EXPECT_TRUE(found);
    }
}

TEST(TextTile, RenderingFromAColumnGivesTheSameColumns) {
    const QFont font = WatermarkFont("Liberation Serif", 17, false, true);
    const QString text = "Galerie 2010 — fotky";
    const TTextTileLayout layout = MeasureTextTile(font, text);
    const TRgbBitmap whole = RenderTextTile(font, 0x203040, text, layout, 0);
    for (int first : {1, 10, 37, static_cast<int>(layout.width) - 1}) {
        const TRgbBitmap part = RenderTextTile(font, 0x203040, text, layout, first);
        EXPECT_EQ(part, Crop(whole, first, 0, whole.Width() - first, whole.Height())) << first;
    }
}

// ---- AddWatermark -------------------------------------------------------------------

class Watermark : public ::testing::Test {
protected:
    void SetUp() override {
        settings.watermarkText = "abc";
        settings.watermarkFontName = "Liberation Mono";
    }
    // The text tile as the current settings make it.
    TRgbBitmap TextTile(const std::string& text) {
        const QFont font = WatermarkFont(
            settings.watermarkFontName,
            WatermarkPixelSize(settings.watermarkFontSize, StrToInt(settings.watermarkFontSize), host.dpi),
            settings.watermarkBold, settings.watermarkItalic);
        const QString line = QString::fromUtf8(text);
        return RenderTextTile(font, settings.watermarkColor, line, MeasureTextTile(font, line), 0);
    }
    std::string Picture(const TRgbBitmap& content) {
        const std::string path = dir.File("mark" + std::to_string(++pictures) + ".jpg");
        WriteWholeFile(path, test::EncodeBaseline(content));
        return path;
    }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
    int pictures = 0;
};

TEST_F(Watermark, VisibilityZeroLeavesTheImageBitForBit) {
    const TRgbBitmap before = test::PatternBitmap(200, 100);
    TRgbBitmap image = before;
    gallery.AddWatermark(image, "abc", 0.0f);
    EXPECT_EQ(image, before);
}

TEST_F(Watermark, VisibilityOneMakesTheAreaTheTileTenPixelsFromTheEdges) {
    const TRgbBitmap before = test::PatternBitmap(200, 100);
    const TRgbBitmap tile = TextTile("abc");
    TRgbBitmap image = before;
    gallery.AddWatermark(image, "abc", 1.0f);
    EXPECT_EQ(image, Pasted(before, tile, 200 - tile.Width() - 10, 100 - tile.Height() - 10));
    // 11 points on a 96 dpi screen: a 15-pixel em, the tile 20 wider than the text.
    EXPECT_EQ(tile.Width(),
              QFontMetrics(WatermarkFont("Liberation Mono", 15, false, false)).horizontalAdvance("abc") + 20);
}

TEST_F(Watermark, WhiteGroundOverKnownValues) {
    struct Case {
        int position;
        std::uint8_t image, expected;
    };
    for (Case c : {Case{1, 200, 205}, Case{5, 100, 177}}) {
        TRgbBitmap image = test::FlatBitmap(120, 60, c.image, c.image, c.image);
        gallery.AddWatermark(image, "abc", VisibilityFactor(c.position));
        const TRgbBitmap tile = TextTile("abc");
        const int left = 120 - tile.Width() - 10, top = 60 - tile.Height() - 10;
        // The tile's top-left corner lies in its white margin.
        EXPECT_EQ(Crop(image, left, top, 1, 1), test::FlatBitmap(1, 1, c.expected, c.expected, c.expected));
        EXPECT_EQ(Crop(image, left - 1, top, 1, 1), test::FlatBitmap(1, 1, c.image, c.image, c.image));
        EXPECT_EQ(Crop(image, left, top + tile.Height(), 1, 1), test::FlatBitmap(1, 1, c.image, c.image, c.image));
    }
}

TEST_F(Watermark, SettingsReadAtEveryCallInOrder) {
    settings.watermarkPicture = "";
    TRgbBitmap image = test::PatternBitmap(100, 60);
    gallery.AddWatermark(image, "abc", 0.5f);
    EXPECT_EQ(settings.reads, (std::vector<std::string>{"WatermarkFontName", "WatermarkFontSize", "WatermarkBold",
                                                        "WatermarkItalic", "WatermarkColor", "WatermarkPicture"}));
    // A bigger size for the next image gives a higher tile.
    settings.watermarkFontSize = "20";
    TRgbBitmap blank = test::FlatBitmap(300, 100, 0, 0, 0);
    gallery.AddWatermark(blank, "abc", 1.0f);
    const TRgbBitmap tile = TextTile("abc");
    EXPECT_GT(tile.Height(), 25);
    EXPECT_EQ(Crop(blank, 300 - tile.Width() - 10, 100 - tile.Height() - 10, tile.Width(), tile.Height()), tile);
}

TEST_F(Watermark, PictureModePlacesThePictureTenPixelsFromTheEdges) {
    settings.watermarkText.clear();
    const TRgbBitmap content = test::PatternBitmap(13, 7);
    settings.watermarkPicture = Picture(content);
    const TRgbBitmap decoded = Decode(settings.watermarkPicture);
    const TRgbBitmap before = test::PatternBitmap(50, 40);
    TRgbBitmap image = before;
    gallery.AddWatermark(image, "", 1.0f);
    EXPECT_EQ(image, Pasted(before, decoded, 50 - 13 - 10, 40 - 7 - 10));
    EXPECT_EQ(settings.ReadsOf("WatermarkText"), 1);
}

TEST_F(Watermark, PictureIsReadAgainForEveryImage) {
    settings.watermarkText.clear();
    settings.watermarkPicture = Picture(test::FlatBitmap(8, 8, 10, 20, 30));
    TRgbBitmap first = test::FlatBitmap(40, 40, 0, 0, 0);
    gallery.AddWatermark(first, "", 1.0f);
    WriteWholeFile(settings.watermarkPicture, test::EncodeBaseline(test::FlatBitmap(8, 8, 200, 100, 50)));
    TRgbBitmap second = test::FlatBitmap(40, 40, 0, 0, 0);
    gallery.AddWatermark(second, "", 1.0f);
    EXPECT_EQ(Crop(second, 22, 22, 8, 8), Decode(settings.watermarkPicture));
    EXPECT_NE(first, second);
}

// With a text set, the picture is not read: a path to no file is no error.
TEST_F(Watermark, TextSetDrawsTheTextAndReadsNoPicture) {
    settings.watermarkPicture = dir.File("missing.jpg");
    const TRgbBitmap before = test::PatternBitmap(150, 60);
    TRgbBitmap image = before;
    gallery.AddWatermark(image, "abc", 1.0f);
    const TRgbBitmap tile = TextTile("abc");
    EXPECT_EQ(image, Pasted(before, tile, 150 - tile.Width() - 10, 60 - tile.Height() - 10));
}

TEST_F(Watermark, TileFillingTheImageUpToTheMarginsStartsAtColumnAndRowZero) {
    settings.watermarkText.clear();
    settings.watermarkPicture = Picture(test::PatternBitmap(30, 20));
    const TRgbBitmap decoded = Decode(settings.watermarkPicture);
    const TRgbBitmap before = test::FlatBitmap(40, 30, 1, 2, 3);
    TRgbBitmap image = before;
    gallery.AddWatermark(image, "", 1.0f);
    EXPECT_EQ(image, Pasted(before, decoded, 0, 0));
}

TEST_F(Watermark, TileOnePixelTooHighFailsWithTheImageUnchanged) {
    // Picture mode: 30 x 21 on 40 x 30.
    settings.watermarkText.clear();
    settings.watermarkPicture = Picture(test::PatternBitmap(30, 21));
    const TRgbBitmap before = test::PatternBitmap(40, 30);
    TRgbBitmap image = before;
    try {
        gallery.AddWatermark(image, "", 1.0f);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphicOperation& e) {
        EXPECT_STREQ(e.what(), "Scan line index out of range");
    }
    EXPECT_EQ(image, before);

    // Text mode: an image one row lower than the tile and its margin need.
    settings.watermarkText = "abc";
    const int height = TextTile("abc").Height() + 10 - 1;
    const TRgbBitmap low = test::PatternBitmap(200, height);
    TRgbBitmap text = low;
    EXPECT_THROW(gallery.AddWatermark(text, "abc", 1.0f), EInvalidGraphicOperation);
    EXPECT_EQ(text, low);
    TRgbBitmap fits = test::PatternBitmap(200, height + 1);
    EXPECT_NO_THROW(gallery.AddWatermark(fits, "abc", 1.0f));
}

// A tile wider than the image allows is clipped at the left edge: the columns that land on
// the image are the tile's rightmost ones, nothing else changes.
TEST_F(Watermark, TileWiderThanTheImageIsClippedAtTheLeftEdge) {
    const std::string text = "a rather long watermark line";
    const TRgbBitmap tile = TextTile(text);
    const int width = tile.Width() / 2;
    const TRgbBitmap before = test::PatternBitmap(width, 60);
    TRgbBitmap image = before;
    gallery.AddWatermark(image, text, 1.0f);
    const int visible = width - 10, top = 60 - tile.Height() - 10;
    EXPECT_EQ(image, Pasted(before, Crop(tile, tile.Width() - visible, 0, visible, tile.Height()), 0, top));

    // An image narrower than the margin: nothing lands on it.
    TRgbBitmap narrow = test::PatternBitmap(8, 60);
    gallery.AddWatermark(narrow, text, 1.0f);
    EXPECT_EQ(narrow, test::PatternBitmap(8, 60));

    settings.watermarkText.clear();
    settings.watermarkPicture = Picture(test::PatternBitmap(30, 5));
    const TRgbBitmap decoded = Decode(settings.watermarkPicture);
    TRgbBitmap small = test::PatternBitmap(20, 20);
    gallery.AddWatermark(small, "", 1.0f);
    EXPECT_EQ(small, Pasted(test::PatternBitmap(20, 20), Crop(decoded, 20, 0, 10, 5), 0, 5));
}

TEST_F(Watermark, FontSizeThatIsNoIntegerFailsAlsoInPictureMode) {
    settings.watermarkFontSize = "12pt";
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture);
        if (picture) {
            settings.watermarkText.clear();
            settings.watermarkPicture = Picture(test::PatternBitmap(5, 5));
        }
        const TRgbBitmap before = test::PatternBitmap(60, 40);
        TRgbBitmap image = before;
        try {
            gallery.AddWatermark(image, settings.watermarkText, 1.0f);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "'12pt' is not a valid integer value");
        }
        EXPECT_EQ(image, before);
    }
}

TEST_F(Watermark, FontSizeZeroOrBelowIsRefused) {
    for (const char* size : {"0", "-11"}) {
        settings.watermarkFontSize = size;
        TRgbBitmap image = test::PatternBitmap(60, 40);
        try {
            gallery.AddWatermark(image, "abc", 1.0f);
            ADD_FAILURE() << size;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + size + "' is not a valid integer value");
        }
        EXPECT_EQ(image, test::PatternBitmap(60, 40));
    }
}

TEST_F(Watermark, PictureErrorsLeaveTheImageUnchanged) {
    settings.watermarkText.clear();
    const std::string notJpeg = dir.File("note.jpg");
    WriteWholeFile(notJpeg, {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {dir.File("missing.jpg"), "Cannot open file \"" + dir.File("missing.jpg") + "\". No such file or directory"},
        {notJpeg, "JPEG error #53"},
    };
    for (const Case& c : cases) {
        settings.watermarkPicture = c.path;
        const TRgbBitmap before = test::PatternBitmap(60, 40);
        TRgbBitmap image = before;
        try {
            gallery.AddWatermark(image, "", 1.0f);
            ADD_FAILURE() << c.path;
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(image, before);
    }
}

}  // namespace
}  // namespace galerie
