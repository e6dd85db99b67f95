// Resize on real encoded files: output sizes, progressive mode, what is left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"

namespace galerie {
namespace {

class ResizeTest : public ::testing::Test {
protected:
    void SetUp() override { host.state = TRunState::Running; }
    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
};

TEST_F(ResizeTest, LongerSideMeetsItsLimitOnEncodedFiles) {
    struct Case {
        int w, h;
        double heightLimit, widthLimit;
        int tw, th;
    };
    const Case cases[] = {
        {1600, 1200, 120, 120, 120, 90},  {1200, 1600, 120, 120, 90, 120},  {1600, 1001, 800, 800, 800, 500},
        {1600, 1003, 800, 800, 800, 502}, {100, 80, 120, 120, 120, 96},     {3000, 2000, 100, 800, 800, 533},
        {2000, 3000, 100, 800, 67, 100},  {1000, 1000, 100, 800, 800, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string src = dir.File("src.jpg"), dst = dir.File("dst.jpg");
        WriteWholeFile(src, test::EncodeBaseline(test::FlatBitmap(c.w, c.h, 40, 90, 200)));
        gallery.Resize(src, dst, c.heightLimit, c.widthLimit, TOutputKind::Display);
        TJPEGImage out;
        out.LoadFromFile(dst);
        EXPECT_EQ(out.Width(), c.tw);
        EXPECT_EQ(out.Height(), c.th);
        EXPECT_FALSE(out.ProgressiveEncoding());
    }
}

TEST_F(ResizeTest, ProgressiveInProgressiveOut) {
    gallery.Resize(test::TestPhoto("decode/progressive_sony_dsc-p12.jpg"), dir.File("p_nahled.jpg"), 120, 120,
                   TOutputKind::Preview);
    TJPEGImage out;
    out.LoadFromFile(dir.File("p_nahled.jpg"));
    EXPECT_TRUE(out.ProgressiveEncoding());
    EXPECT_EQ(out.Width(), 90);
    EXPECT_EQ(out.Height(), 120);
}

TEST_F(ResizeTest, FailedConversionLeavesAnEarlierFileUntouched) {
    const std::string src = dir.File("pano.jpg"), dst = dir.File("001_nahled.jpg");
    WriteWholeFile(src, test::EncodeBaseline(test::PatternBitmap(4000, 30)));
    WriteWholeFile(dst, {'o', 'l', 'd'});
    EXPECT_THROW(gallery.Resize(src, dst, 120, 120, TOutputKind::Preview), EMathError);
    EXPECT_EQ(ReadWholeFile(dst), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST_F(ResizeTest, WithoutEnlargingASmallPhotographIsWrittenAtItsOwnSize) {
    const std::string src = dir.File("small.jpg");
    WriteWholeFile(src, test::EncodeBaseline(test::PatternBitmap(450, 311)));
    settings.enlargeSmall = false;
    gallery.Resize(src, dir.File("kept.jpg"), 800, 800, TOutputKind::Display);
    settings.enlargeSmall = true;
    gallery.Resize(src, dir.File("enlarged.jpg"), 800, 800, TOutputKind::Display);
    TJPEGImage kept, enlarged;
    kept.LoadFromFile(dir.File("kept.jpg"));
    enlarged.LoadFromFile(dir.File("enlarged.jpg"));
    EXPECT_EQ(kept.Width(), 450);
    EXPECT_EQ(kept.Height(), 311);
    EXPECT_EQ(enlarged.Width(), 800);
    EXPECT_EQ(enlarged.Height(), 553);
}

// A scene of 16-pixel grey squares survives JPEG coding exactly wherever the squares lie,
// so a photograph stored mirrored or turned under any EXIF code, turned upright with all
// codes followed, gives the very bytes of the upright photograph's conversion.
TRgbBitmap GreySquares() {
    TRgbBitmap b(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto level = static_cast<std::uint8_t>(20 + 17 * (x / 16) + 70 * (y / 16));
            std::fill_n(b.ScanLine(y) + x * 3, 3, level);
        }
    return b;
}

// The upright scene as a camera stores it under each code: stored pixel (x, y) of a
// W x H stored picture shows the upright pixel given here.
TRgbBitmap StoredUnder(std::uint16_t code, const TRgbBitmap& upright) {
    const bool swaps = code >= 5;
    const int w = swaps ? upright.Height() : upright.Width(), h = swaps ? upright.Width() : upright.Height();
    TRgbBitmap stored(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::pair<int, int> from[] = {{x, y}, {w - 1 - x, y}, {w - 1 - x, h - 1 - y}, {x, h - 1 - y},
                                                {y, x}, {h - 1 - y, x}, {h - 1 - y, w - 1 - x}, {y, w - 1 - x}};
            const auto [ux, uy] = from[code - 1];
            std::copy_n(upright.ScanLine(uy) + ux * 3, 3, stored.ScanLine(y) + x * 3);
        }
    return stored;
}

TEST_F(ResizeTest, AllCodesFollowedGiveTheUprightPhotographsBytes) {
    auto convert = [&](std::uint16_t code, TOrientationMode mode) {
        const std::string src = dir.File("coded" + std::to_string(code) + ".jpg");
        test::WriteJpegWithExif(src, StoredUnder(code, GreySquares()), test::ExifFields::Orientation(code));
        settings.orientationMode = mode;
        gallery.Resize(src, dir.File("out.jpg"), 120, 120, TOutputKind::Display);
        return ReadWholeFile(dir.File("out.jpg"));
    };
    const auto upright = convert(1, TOrientationMode::Quarter);
    for (std::uint16_t code = 1; code <= 8; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(convert(code, TOrientationMode::All), upright);
        const bool quarterTurnEnough = code == 1 || code == 6 || code == 8;
        EXPECT_EQ(convert(code, TOrientationMode::Quarter) == upright, quarterTurnEnough);
    }
}

TEST_F(ResizeTest, StopAfterScalingWritesNothing) {
    const std::string src = dir.File("s.jpg"), dst = dir.File("s.jpg.out");
    WriteWholeFile(src, test::EncodeBaseline(test::PatternBitmap(50, 40)));
    host.onPump = [&](int) { host.state = TRunState::Stopped; };
    EXPECT_THROW(gallery.Resize(src, dst, 20, 20, TOutputKind::Display), EAbort);
    EXPECT_FALSE(FileExists(dst));
}

// Which image is made comes from the caller; whether it is watermarked still comes from
// the last 10 characters of its path, whatever the kind.
TEST_F(ResizeTest, WatermarkFollowsThePathNotTheKind) {
    const struct {
        TOutputKind kind;
        const char* name;
        bool watermarked;
    } cases[] = {
        {TOutputKind::Display, "a.jpg", true},         {TOutputKind::Display, "a_nahled.jpg", false},
        {TOutputKind::Display, "anahled.jpg", false},  {TOutputKind::Preview, "a.jpg", true},
        {TOutputKind::Preview, "a_nahled.jpg", false},
    };
    const std::string src = dir.File("src.jpg");
    WriteWholeFile(src, test::EncodeBaseline(test::PatternBitmap(160, 120)));
    settings.watermarkText = "abc";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.reads.clear();
        gallery.Resize(src, dir.File(c.name), 120, 120, c.kind);
        EXPECT_EQ(settings.ReadsOf("WatermarkVisibility"), c.watermarked ? 1 : 0);
    }
}

}  // namespace
}  // namespace galerie

namespace galerie {
namespace {

// The display conversion reuses the preview conversion's decoded and turned source only
// when that gives the same file as decoding again.
class DecodeReuse : public ResizeTest {
protected:
    // What a conversion of `src` gives on its own, with nothing kept from before.
    std::vector<std::uint8_t> Fresh(const std::string& src, double limit) {
        test::FakeSettings s = settings;
        test::FakeHost h;
        h.state = TRunState::Running;
        TGallery g(s, h);
        g.Resize(src, dir.File("fresh.jpg"), limit, limit, TOutputKind::Display);
        return ReadWholeFile(dir.File("fresh.jpg"));
    }
};

TEST_F(DecodeReuse, TurnedSourceGivesTheSameDisplayImageAsDecodingAgain) {
    const std::string src = dir.File("turned.jpg");
    WriteWholeFile(src, test::JpegWithExif(test::PatternBitmap(64, 40), test::ExifFields::Orientation(6)));
    gallery.Resize(src, dir.File("a_nahled.jpg"), 20, 20, TOutputKind::Preview);
    const int pumpsBefore = host.pumps;
    gallery.Resize(src, dir.File("a.jpg"), 50, 50, TOutputKind::Display);
    EXPECT_EQ(ReadWholeFile(dir.File("a.jpg")), Fresh(src, 50));
    EXPECT_GE(host.pumps - pumpsBefore, 40 + 1);  // the turn's 40 row points, then the scaling
}

// The same with a mirror, the half turn and the transposes, whose kept bitmaps have the
// source's sides or the swapped ones.
TEST_F(DecodeReuse, MirroredSourceGivesTheSameDisplayImageAsDecodingAgain) {
    settings.orientationMode = TOrientationMode::All;
    for (std::uint16_t code : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(code);
        const std::string src = dir.File("mirrored" + std::to_string(code) + ".jpg");
        WriteWholeFile(src, test::JpegWithExif(test::PatternBitmap(64, 40), test::ExifFields::Orientation(code)));
        gallery.Resize(src, dir.File("m_nahled.jpg"), 20, 20, TOutputKind::Preview);
        const int pumpsBefore = host.pumps;
        gallery.Resize(src, dir.File("m.jpg"), 50, 50, TOutputKind::Display);
        EXPECT_EQ(ReadWholeFile(dir.File("m.jpg")), Fresh(src, 50));
        EXPECT_GE(host.pumps - pumpsBefore, 40 + 1);
        EXPECT_LE(host.pumps - pumpsBefore, 40 + 1 + 2);
    }
}

// With the images at twice the limits, each conversion but the last keeps the source for
// the next: all four files are those of conversions on their own.
TEST_F(DecodeReuse, TwiceSizedImagesTakeTheKeptSourceAndGiveTheSameFiles) {
    settings.hiDpi = true;
    const std::string src = dir.File("twice.jpg");
    WriteWholeFile(src, test::JpegWithExif(test::PatternBitmap(64, 40), test::ExifFields::Orientation(6)));
    const std::pair<TOutputKind, double> conversions[] = {{TOutputKind::Preview, 20},
                                                          {TOutputKind::Display, 50},
                                                          {TOutputKind::Preview2x, 40},
                                                          {TOutputKind::Display2x, 100}};
    for (const auto& [kind, limit] : conversions) {
        SCOPED_TRACE(limit);
        const int pumpsBefore = host.pumps;
        gallery.Resize(src, dir.File("t.jpg"), limit, limit, kind);
        EXPECT_GE(host.pumps - pumpsBefore, 40 + 1);  // the turn's points, made or passed
        EXPECT_EQ(ReadWholeFile(dir.File("t.jpg")), Fresh(src, limit));
    }
}

TEST_F(DecodeReuse, ChangedFileOrTurnSettingIsDecodedAgain) {
    const std::string src = dir.File("s.jpg");
    WriteWholeFile(src, test::JpegWithExif(test::PatternBitmap(64, 40), test::ExifFields::Orientation(8)));
    gallery.Resize(src, dir.File("b_nahled.jpg"), 20, 20, TOutputKind::Preview);
    settings.rotateByExif = false;  // changed between the two conversions
    gallery.Resize(src, dir.File("b.jpg"), 50, 50, TOutputKind::Display);
    EXPECT_EQ(ReadWholeFile(dir.File("b.jpg")), Fresh(src, 50));

    gallery.Resize(src, dir.File("c_nahled.jpg"), 20, 20, TOutputKind::Preview);
    WriteWholeFile(src, test::EncodeBaseline(test::PatternBitmap(30, 60)));  // replaced in between
    gallery.Resize(src, dir.File("c.jpg"), 50, 50, TOutputKind::Display);
    EXPECT_EQ(ReadWholeFile(dir.File("c.jpg")), Fresh(src, 50));

    // Removed in between: the kept pixels are not used for a file that is gone.
    gallery.Resize(src, dir.File("d_nahled.jpg"), 20, 20, TOutputKind::Preview);
    std::remove(src.c_str());
    EXPECT_THROW(gallery.Resize(src, dir.File("d.jpg"), 50, 50, TOutputKind::Display), EFOpenError);
    EXPECT_FALSE(FileExists(dir.File("d.jpg")));
}

}  // namespace
}  // namespace galerie
