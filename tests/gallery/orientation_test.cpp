// The orientation stage: which EXIF codes turn the photograph in either mode, the pixel
// mapping of every turn and mirror, the EXIF read in every conversion and a stop in the
// middle of a turn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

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

// One pixel from a letter: blue, green and red all differ from every other letter's.
struct Px {
    std::uint8_t b, g, r;
    bool operator==(const Px&) const = default;
};
Px Letter(char c) { return {std::uint8_t(c), std::uint8_t(c + 40), std::uint8_t(c + 80)}; }

TRgbBitmap FromRows(const std::vector<std::string>& rows) {
    TRgbBitmap bitmap(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Px p = Letter(rows[y][x]);
            bitmap.ScanLine(y)[x * 3 + 0] = p.b;
            bitmap.ScanLine(y)[x * 3 + 1] = p.g;
            bitmap.ScanLine(y)[x * 3 + 2] = p.r;
        }
    return bitmap;
}

Px At(const TRgbBitmap& b, int x, int y) {
    const std::uint8_t* p = b.ScanLine(y) + x * 3;
    return {p[0], p[1], p[2]};
}

class Orientation : public ::testing::Test {
protected:
    void SetUp() override { host.state = TRunState::Running; }

    // A source file whose EXIF block holds the given code (none: no EXIF at all).
    std::string Source(std::optional<std::uint16_t> code) {
        const std::string path = dir.File("src" + std::to_string(++files) + ".jpg");
        if (code)
            test::WriteJpegWithExif(path, test::FlatBitmap(8, 8, 1, 2, 3), test::ExifFields::Orientation(*code));
        else
            WriteWholeFile(path, test::EncodeBaseline(test::FlatBitmap(8, 8, 1, 2, 3)));
        return path;
    }

    test::TempDir dir;
    test::FakeSettings settings;
    test::FakeHost host;
    TGallery gallery{settings, host};
    int files = 0;
};

// The 3 x 2 source a b c / d e f and where each code puts its pixels.
struct TurnCase {
    std::optional<std::uint16_t> code;
    std::vector<std::string> expected;
};

TEST_F(Orientation, QuarterTurnsFollowTheCodeTable) {
    const std::vector<std::string> unchanged = {"abc", "def"};
    const std::vector<std::string> clockwise = {"da", "eb", "fc"};
    const std::vector<std::string> counterClockwise = {"cf", "be", "ad"};
    const TurnCase cases[] = {
        {6, clockwise}, {5, clockwise}, {8, counterClockwise}, {7, counterClockwise},
        {1, unchanged}, {2, unchanged}, {3, unchanged},        {4, unchanged},
        {0, unchanged}, {9, unchanged}, {255, unchanged},      {std::nullopt, unchanged},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.code ? "code " + std::to_string(*c.code) : std::string("no EXIF"));
        TRgbBitmap bitmap = FromRows({"abc", "def"});
        gallery.CorrectOrientation(Source(c.code), bitmap);
        EXPECT_EQ(bitmap, FromRows(c.expected));
    }
}

// How a camera stores the scene a b c / d e f under each EXIF code: the code says where
// the stored top row and left column belong in the upright picture (2: the top row, read
// from the right; 5: the left column, read from the top; 7: the right column, read from
// the bottom; and so on).
struct StoredCase {
    std::uint16_t code;
    std::vector<std::string> stored;
};
const StoredCase kStoredScenes[] = {
    {1, {"abc", "def"}},     {2, {"cba", "fed"}},     {3, {"fed", "cba"}},     {4, {"def", "abc"}},
    {5, {"ad", "be", "cf"}}, {6, {"cf", "be", "ad"}}, {7, {"fc", "eb", "da"}}, {8, {"da", "eb", "fc"}},
};

TEST_F(Orientation, AllModeStandsEveryCodeUpright) {
    settings.orientationMode = TOrientationMode::All;
    const TRgbBitmap upright = FromRows({"abc", "def"});
    for (const StoredCase& c : kStoredScenes) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        TRgbBitmap bitmap = FromRows(c.stored);
        gallery.CorrectOrientation(Source(c.code), bitmap);
        EXPECT_EQ(bitmap, upright);
    }
}

// The quarter mode keeps its table whatever the other codes would need: 2, 3 and 4 stay as
// stored, 5 and 7 are turned without their mirror and so stand upright but mirrored.
TEST_F(Orientation, QuarterModeLeavesMirrorsAndTheHalfTurnAlone) {
    settings.orientationMode = TOrientationMode::Quarter;
    const std::map<std::uint16_t, std::vector<std::string>> expected = {
        {1, {"abc", "def"}}, {2, {"cba", "fed"}}, {3, {"fed", "cba"}}, {4, {"def", "abc"}},
        {5, {"cba", "fed"}}, {6, {"abc", "def"}}, {7, {"cba", "fed"}}, {8, {"abc", "def"}},
    };
    for (const StoredCase& c : kStoredScenes) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        TRgbBitmap bitmap = FromRows(c.stored);
        gallery.CorrectOrientation(Source(c.code), bitmap);
        EXPECT_EQ(bitmap, FromRows(expected.at(c.code)));
    }
}

// Both modes agree wherever the quarter turns are the whole story, also on sizes that
// leave part strips of the turn's copy; turning off wins over either mode.
TEST_F(Orientation, ModesAgreeOnOneSixEightAndUnknownCodes) {
    for (auto [w, h] : {std::pair{35, 39}, std::pair{1, 7}, std::pair{7, 1}}) {
        for (std::uint16_t code : {0, 1, 6, 8, 9, 255}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " code " + std::to_string(code));
            const std::string source = Source(code);
            TRgbBitmap quarter = test::PatternBitmap(w, h), all = test::PatternBitmap(w, h);
            settings.orientationMode = TOrientationMode::Quarter;
            gallery.CorrectOrientation(source, quarter);
            settings.orientationMode = TOrientationMode::All;
            gallery.CorrectOrientation(source, all);
            EXPECT_EQ(all, quarter);
        }
    }
    settings.rotateByExif = false;
    for (std::uint16_t code = 2; code <= 8; ++code) {
        TRgbBitmap bitmap = test::PatternBitmap(5, 3);
        gallery.CorrectOrientation(Source(code), bitmap);
        EXPECT_EQ(bitmap, test::PatternBitmap(5, 3)) << code;
    }
}

// Every pixel of odd-sized patterns lands where the code's mirror or turn puts it.
TEST_F(Orientation, AllModeMapsEveryPixelOnOddSizes) {
    settings.orientationMode = TOrientationMode::All;
    struct Mapping {
        std::uint16_t code;
        bool swaps;
        std::function<std::pair<int, int>(int x, int y, int w, int h)> to;
    };
    // Kept as laid out: one code and its mapping per line.
    // clang-format off
    const Mapping mappings[] = {
        {2, false, [](int x, int y, int w, int) { return std::pair{w - 1 - x, y}; }},
        {3, false, [](int x, int y, int w, int h) { return std::pair{w - 1 - x, h - 1 - y}; }},
        {4, false, [](int x, int y, int, int h) { return std::pair{x, h - 1 - y}; }},
        {5, true, [](int x, int y, int, int) { return std::pair{y, x}; }},
        {7, true, [](int x, int y, int w, int h) { return std::pair{h - 1 - y, w - 1 - x}; }},
    };
    // clang-format on
    for (auto [w, h] : {std::pair{35, 39}, std::pair{1, 7}, std::pair{7, 1}, std::pair{1, 1}}) {
        for (const Mapping& m : mappings) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " code " + std::to_string(m.code));
            const TRgbBitmap source = test::PatternBitmap(w, h);
            TRgbBitmap turned = source;
            gallery.CorrectOrientation(Source(m.code), turned);
            ASSERT_EQ(turned.Width(), m.swaps ? h : w);
            ASSERT_EQ(turned.Height(), m.swaps ? w : h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto [tx, ty] = m.to(x, y, w, h);
                    ASSERT_EQ(At(turned, tx, ty), At(source, x, y)) << x << "," << y;
                }
        }
    }
}

// Mirrors and the half turn pass the same pump and stop points as a quarter turn: one
// before each source row, and a stop there leaves the photograph as it was.
TEST_F(Orientation, AllModeTurnsPumpAndStopLikeTheQuarterTurns) {
    settings.orientationMode = TOrientationMode::All;
    for (std::uint16_t code = 2; code <= 8; ++code) {
        SCOPED_TRACE(code);
        host.pumps = 0;
        host.onPump = nullptr;
        host.state = TRunState::Running;
        TRgbBitmap bitmap = test::PatternBitmap(6, 5);
        gallery.CorrectOrientation(Source(code), bitmap);
        EXPECT_GE(host.pumps, 5);
        EXPECT_LE(host.pumps, 6);

        host.pumps = 0;
        host.onPump = [&](int n) {
            if (n == 3) host.state = TRunState::Stopped;
        };
        TRgbBitmap stopped = test::PatternBitmap(8, 6);
        EXPECT_THROW(gallery.CorrectOrientation(Source(code), stopped), EAbort);
        EXPECT_EQ(stopped, test::PatternBitmap(8, 6));
        EXPECT_EQ(host.pumps, 3);
    }
}

// Only the codes whose two readings differ ask for the mode; RotateByExif is asked only
// for a code that would change the photograph in the mode in force.
TEST_F(Orientation, ModeAndSwitchAreReadOnlyWhereTheyDecide) {
    for (TOrientationMode mode : {TOrientationMode::Quarter, TOrientationMode::All}) {
        settings.orientationMode = mode;
        for (std::uint16_t code = 0; code <= 9; ++code) {
            SCOPED_TRACE(std::to_string(code) + (mode == TOrientationMode::All ? " all" : " quarter"));
            settings.reads.clear();
            TRgbBitmap bitmap = test::PatternBitmap(5, 3);
            gallery.CorrectOrientation(Source(code), bitmap);
            const bool differs = code >= 2 && code <= 7 && code != 6;
            const bool turns = (code >= 5 && code <= 8) || (mode == TOrientationMode::All && code >= 2 && code <= 4);
            EXPECT_EQ(settings.ReadsOf("OrientationMode"), differs ? 1 : 0);
            EXPECT_EQ(settings.ReadsOf("RotateByExif"), turns ? 1 : 0);
        }
    }
}

// Every pixel of an odd-sized pattern lands where the mapping table says, and the two
// turns undo each other.
TEST_F(Orientation, EveryPixelFollowsTheMappingOnOddSizes) {
    for (auto [w, h] : {std::pair{35, 39}, std::pair{1, 7}, std::pair{7, 1}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const TRgbBitmap source = test::PatternBitmap(w, h);
        TRgbBitmap clockwise = source;
        gallery.CorrectOrientation(Source(6), clockwise);
        TRgbBitmap counter = source;
        gallery.CorrectOrientation(Source(8), counter);
        ASSERT_EQ(clockwise.Width(), h);
        ASSERT_EQ(clockwise.Height(), w);
        ASSERT_EQ(counter.Width(), h);
        ASSERT_EQ(counter.Height(), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(At(clockwise, h - 1 - y, x), At(source, x, y)) << x << "," << y;
                ASSERT_EQ(At(counter, y, w - 1 - x), At(source, x, y)) << x << "," << y;
            }
        gallery.CorrectOrientation(Source(8), clockwise);
        EXPECT_EQ(clockwise, source);
    }
}

TEST_F(Orientation, RotationOffTurnsNothingAndReadsTheSwitchOnlyForCodesFiveToEight) {
    settings.rotateByExif = false;
    for (std::uint16_t code = 0; code <= 9; ++code) {
        SCOPED_TRACE(code);
        settings.reads.clear();
        TRgbBitmap bitmap = test::PatternBitmap(5, 3);
        gallery.CorrectOrientation(Source(code), bitmap);
        EXPECT_EQ(bitmap, test::PatternBitmap(5, 3));
        EXPECT_EQ(settings.ReadsOf("RotateByExif"), code >= 5 && code <= 8 ? 1 : 0);
    }
}

// The EXIF record is read in every conversion, also with rotation off: a source whose
// EXIF search fails (only the start-of-image marker, so the reader's first segment read
// runs past the end) fails the stage either way.
TEST_F(Orientation, ExifIsReadAlsoWithRotationOff) {
    const std::string path = dir.File("cut.jpg");
    WriteWholeFile(path, {0xFF, 0xD8});
    for (bool rotate : {true, false}) {
        settings.rotateByExif = rotate;
        TRgbBitmap bitmap = test::PatternBitmap(4, 4);
        EXPECT_THROW(gallery.CorrectOrientation(path, bitmap), EInOutError) << rotate;
        EXPECT_EQ(bitmap, test::PatternBitmap(4, 4));
    }
}

// A pump before every source row, each followed by the stop test.
TEST_F(Orientation, PumpsBeforeEveryRowOfATurn) {
    TRgbBitmap bitmap = test::PatternBitmap(6, 5);
    gallery.CorrectOrientation(Source(6), bitmap);
    // Rows pump 5 times; the per-pixel point pumps at most once in 30 pixels.
    EXPECT_GE(host.pumps, 5);
    EXPECT_LE(host.pumps, 6);
    host.pumps = 0;
    TRgbBitmap upright = test::PatternBitmap(6, 5);
    gallery.CorrectOrientation(Source(1), upright);
    EXPECT_EQ(host.pumps, 0);
}

TEST_F(Orientation, StopBeforeARowEndsTheTurnWithTheImageUntouched) {
    host.onPump = [&](int n) {
        if (n == 3) host.state = TRunState::Stopped;  // the stop request, during row 2's pump
    };
    TRgbBitmap bitmap = test::PatternBitmap(8, 6);
    EXPECT_THROW(gallery.CorrectOrientation(Source(6), bitmap), EAbort);
    EXPECT_EQ(bitmap, test::PatternBitmap(8, 6));
    EXPECT_EQ(host.pumps, 3);
}

// One row wider than the pixels between two clock reads of the hot pump point, so the
// only pumps are the row's and one inside the row.
TEST_F(Orientation, StopInsideARowIsNoticedAtThePerPixelPoint) {
    host.onPump = [&](int n) {
        if (n == 2) host.state = TRunState::Stopped;
    };
    TRgbBitmap bitmap = test::PatternBitmap(6000, 1);
    const TRgbBitmap before = bitmap;
    EXPECT_THROW(gallery.CorrectOrientation(Source(8), bitmap), EAbort);
    EXPECT_EQ(host.pumps, 2);
    EXPECT_EQ(bitmap, before);
}

// The real orientation samples show one scene: stored turned for codes 6 and 8, upright
// for 1 (and, since the half turn is never made, upside down for 3).
double MeanDifference(const TRgbBitmap& a, const TRgbBitmap& b) {
    double sum = 0;
    const std::size_t bytes = static_cast<std::size_t>(a.Width()) * a.Height() * 3;
    for (std::size_t i = 0; i < bytes; ++i) sum += std::abs(int(a.Data()[i]) - int(b.Data()[i]));
    return sum / static_cast<double>(bytes);
}

TRgbBitmap Decode(const std::string& path) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    TRgbBitmap bitmap;
    jpeg.DecodeTo(bitmap);
    return bitmap;
}

TEST_F(Orientation, RealSamplesStandUprightForSixAndEight) {
    if (test::TestDataDir().empty()) GTEST_SKIP() << "test photographs not found";
    const TRgbBitmap upright = Decode(test::TestPhoto("orientation/landscape_1.jpg"));
    TRgbBitmap same = upright;
    gallery.CorrectOrientation(test::TestPhoto("orientation/landscape_1.jpg"), same);
    EXPECT_EQ(same, upright);
    const TRgbBitmap halfTurned = Decode(test::TestPhoto("orientation/landscape_3.jpg"));
    TRgbBitmap stillHalfTurned = halfTurned;
    gallery.CorrectOrientation(test::TestPhoto("orientation/landscape_3.jpg"), stillHalfTurned);
    EXPECT_EQ(stillHalfTurned, halfTurned);

    for (const char* name : {"orientation/landscape_6.jpg", "orientation/landscape_8.jpg"}) {
        SCOPED_TRACE(name);
        const TRgbBitmap stored = Decode(test::TestPhoto(name));
        ASSERT_EQ(stored.Width(), 1200);
        TRgbBitmap turned = stored;
        gallery.CorrectOrientation(test::TestPhoto(name), turned);
        ASSERT_EQ(turned.Width(), upright.Width());
        ASSERT_EQ(turned.Height(), upright.Height());
        // Same scene up to the files' own compression: far closer to the upright sample
        // than the half-turned one is.
        EXPECT_LT(MeanDifference(turned, upright), 8.0);
        EXPECT_GT(MeanDifference(halfTurned, upright), 20.0);
    }
}

// The conversion measures the photograph after the turn: 1600 x 1200 with code 6 gives a
// 90 x 120 preview with limits 120 and 120.
TEST_F(Orientation, ConversionScalesTheTurnedPhotograph) {
    const std::string source = dir.File("wide.jpg");
    test::WriteJpegWithExif(source, test::PatternBitmap(1600, 1200), test::ExifFields::Orientation(6));
    const std::string target = dir.File("001_nahled.jpg");
    gallery.Resize(source, target, 120, 120, TOutputKind::Preview);
    TJPEGImage preview;
    preview.LoadFromFile(target);
    EXPECT_EQ(preview.Width(), 90);
    EXPECT_EQ(preview.Height(), 120);
}

}  // namespace
}  // namespace galerie
