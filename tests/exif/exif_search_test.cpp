// Finding the APP1 segment: where the reader looks, what it ignores, and which short
// reads are errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>

#include "exif/exif.h"
#include "exif_builder.h"
#include "platform/errors.h"

namespace galerie {
namespace {

using test::kAscii;
using test::ReadExifBytes;
using test::TDir;
using test::TExifBuilder;
using test::TFixtureFile;

// A file whose IFD0 holds Make "Canon": it reads back only when APP1 is found.
TExifBuilder WithMake() {
    TExifBuilder b;
    b.Text(TDir::Ifd0, 0x010F, "Canon");
    return b;
}

// Expects ReadFromFile to fail with the short-read error.
void ExpectReadBeyondEnd(TExif& exif, const std::string& path) {
    try {
        exif.ReadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_STREQ(e.what(), kReadBeyondEnd);
    }
    EXPECT_EQ(exif.SourceFile, nullptr);  // closed on the error path too
}

TEST(ExifSearch, PathThatNamesNoFileChangesNothing) {
    TExif fresh;
    fresh.ReadFromFile("/nonexistent/folder/photo.jpg");
    EXPECT_FALSE(fresh.HasExif);
    EXPECT_EQ(fresh.Make, "");

    TExif used;
    used.Make = "kept";
    used.Orientation = 6;
    used.HasExif = true;
    test::TempDir dir;
    used.ReadFromFile(dir.File("missing.jpg"));
    used.ReadFromFile(dir.Slash());  // a folder is no file either
    EXPECT_EQ(used.Make, "kept");
    EXPECT_EQ(used.Orientation, 6);
    EXPECT_TRUE(used.HasExif);
}

TEST(ExifSearch, FileThatIsNotAJpegClearsEveryFieldWithoutError) {
    std::vector<std::uint8_t> bytes = WithMake().Build();
    bytes[1] = 0xD9;  // not the start-of-image marker
    TFixtureFile file(bytes);
    TExif exif;
    exif.Make = "old";
    exif.ISOSpeedRatings = 100;
    exif.HasExif = true;
    exif.ReadFromFile(file.Path());
    EXPECT_FALSE(exif.HasExif);
    EXPECT_EQ(exif.Make, "");
    EXPECT_EQ(exif.ISOSpeedRatings, 0);
    EXPECT_EQ(exif.SourceFile, nullptr);
}

// Where APP1 stands decides whether the search sees it.
struct TPlacement {
    const char* what;
    int app0Length;      // 0: no APP0
    std::size_t filler;  // zero bytes before APP1
    std::size_t app1At;  // the resulting position of the marker
    bool found;
};

class ExifSearchPlacement : public ::testing::TestWithParam<TPlacement> {};

TEST_P(ExifSearchPlacement, FindsApp1OnlyWhereTheSearchLooks) {
    const TPlacement& p = GetParam();
    TExifBuilder b = WithMake();
    if (p.app0Length) b.App0(static_cast<std::uint16_t>(p.app0Length));
    b.Filler(p.filler);
    ASSERT_EQ(b.App1Position(), p.app1At);
    const TExif exif = ReadExifBytes(b.Build());
    EXPECT_EQ(exif.HasExif, p.found);
    EXPECT_EQ(exif.Make, p.found ? "Canon" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ExifSearchPlacement,
    ::testing::Values(TPlacement{"right after SOI: TIFF base 12", 0, 0, 2, true},
                      TPlacement{"after a 16-byte APP0: TIFF base 30", 16, 0, 20, true},
                      TPlacement{"after an 18-byte APP0, at an even position the search skips", 18, 0, 22, false},
                      TPlacement{"after a 14-byte APP0: position 18 is not read", 14, 0, 18, false},
                      TPlacement{"first pair of the scan", 0, 9, 11, true},
                      TPlacement{"even position 12: the scan steps over it", 0, 10, 12, false},
                      TPlacement{"scan after an APP0 starts at 29", 16, 9, 29, true},
                      TPlacement{"odd position after a longer APP0", 20, 7, 31, true},
                      TPlacement{"last of the 1001 scan pairs", 0, 2009, 2011, true},
                      TPlacement{"one pair beyond the scan", 0, 2011, 2013, false}),
    [](const ::testing::TestParamInfo<TPlacement>& info) {
        return "At" + std::to_string(info.param.app1At) + (info.param.app0Length ? "AfterApp0" : "");
    });

TEST(ExifSearch, JpegShorterThanElevenBytesIsAShortRead) {
    for (std::size_t size = 2; size < 11; ++size) {
        std::vector<std::uint8_t> bytes(size, 0);
        bytes[0] = 0xFF;
        bytes[1] = 0xD8;
        TFixtureFile file(bytes);
        TExif exif;
        SCOPED_TRACE(size);
        ExpectReadBeyondEnd(exif, file.Path());
        EXPECT_FALSE(exif.HasExif);
    }
    // Shorter than the 2-byte signature.
    TFixtureFile one({0xFF});
    TExif exif;
    ExpectReadBeyondEnd(exif, one.Path());
    TFixtureFile empty({});
    ExpectReadBeyondEnd(exif, empty.Path());
}

TEST(ExifSearch, App0WithoutNineBytesAtPositionTwentyIsAShortRead) {
    // FF D8, an APP0 marker, and the file ends before position 29.
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    bytes.resize(28, 0);
    TFixtureFile file(bytes);
    TExif exif;
    ExpectReadBeyondEnd(exif, file.Path());
}

// A small JPEG without APP1 whose scan meets the end of the file halfway through a pair
// reads as "no EXIF", like one that ends on a pair boundary.
TEST(ExifSearch, PairCutShortByTheEndOfTheFileEndsTheScanWithoutError) {
    for (std::size_t size : {11u, 12u, 13u, 14u, 100u, 101u, 2012u, 2013u}) {
        std::vector<std::uint8_t> bytes(size, 0x20);
        bytes[0] = 0xFF;
        bytes[1] = 0xD8;
        TFixtureFile file(bytes);
        TExif exif;
        SCOPED_TRACE(size);
        EXPECT_NO_THROW(exif.ReadFromFile(file.Path()));
        EXPECT_FALSE(exif.HasExif);
        EXPECT_EQ(exif.SourceFile, nullptr);
    }
}

TEST(ExifSearch, MarkerFoundWithoutItsNineBytesIsAShortRead) {
    // FF E1 as the scan's second pair, at position 13, with only 3 bytes after it.
    std::vector<std::uint8_t> bytes(18, 0);
    const std::uint8_t marker[] = {0xFF, 0xE1, 0x00, 0x10, 'E'};
    bytes[0] = 0xFF;
    bytes[1] = 0xD8;
    std::copy(std::begin(marker), std::end(marker), bytes.begin() + 13);
    TFixtureFile file(bytes);
    TExif exif;
    ExpectReadBeyondEnd(exif, file.Path());
    EXPECT_FALSE(exif.HasExif);  // set only once the 9 bytes are read
}

TEST(ExifSearch, TiffHeaderCutShortIsAShortReadWithHasExifSet) {
    const std::vector<std::uint8_t> full = WithMake().Build();
    // APP1 at 2: the 11 header bytes run from position 11 to 21.
    for (std::size_t size = 11; size < 22; ++size) {
        TFixtureFile file(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        TExif exif;
        SCOPED_TRACE(size);
        ExpectReadBeyondEnd(exif, file.Path());
        EXPECT_TRUE(exif.HasExif);
    }
}

TEST(ExifSearch, SegmentLengthIsIgnored) {
    std::vector<std::uint8_t> bytes = WithMake().Build();
    // A length field of 2: the reader still takes the TIFF header at 12.
    bytes[4] = 0x00;
    bytes[5] = 0x02;
    const TExif exif = ReadExifBytes(bytes);
    EXPECT_TRUE(exif.HasExif);
    EXPECT_EQ(exif.Make, "Canon");
}

// The 6 identifier bytes after the segment length, of which the reader looks at 5.
struct TIdentifier {
    const char* what;
    std::array<std::uint8_t, 6> bytes;
    bool exif;
};

void PrintTo(const TIdentifier& id, std::ostream* os) { *os << id.what; }

class ExifSearchIdentifier : public ::testing::TestWithParam<TIdentifier> {};

// Regression: an APP1 segment of another kind (XMP, a maker's data) was read as a TIFF
// header, and its bytes ended the read with a short read or a bad seek.
TEST_P(ExifSearchIdentifier, OnlyAnExifSegmentIsRead) {
    const TIdentifier& id = GetParam();
    for (const std::size_t filler : {0u, 9u}) {  // APP1 at 2, and at 11 where the scan finds it
        TExifBuilder b = WithMake();
        b.Filler(filler);
        std::vector<std::uint8_t> bytes = b.Build();
        std::copy(id.bytes.begin(), id.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(b.App1Position() + 4));
        TFixtureFile file(bytes);
        TExif exif;
        exif.Make = "old";
        SCOPED_TRACE(filler);
        EXPECT_NO_THROW(exif.ReadFromFile(file.Path()));
        EXPECT_EQ(exif.HasExif, id.exif);
        EXPECT_EQ(exif.Make, id.exif ? "Canon" : "");
        EXPECT_EQ(exif.SourceFile, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Identifiers, ExifSearchIdentifier,
                         ::testing::Values(TIdentifier{"Exif", {'E', 'x', 'i', 'f', 0, 0}, true},
                                           TIdentifier{"ExifPadNotRead", {'E', 'x', 'i', 'f', 0, 0xFF}, true},
                                           TIdentifier{"Xmp", {'h', 't', 't', 'p', ':', '/'}, false},
                                           TIdentifier{"LowerCase", {'e', 'x', 'i', 'f', 0, 0}, false},
                                           TIdentifier{"NoNul", {'E', 'x', 'i', 'f', ' ', 0}, false},
                                           TIdentifier{"Zeros", {0, 0, 0, 0, 0, 0}, false}),
                         [](const ::testing::TestParamInfo<TIdentifier>& info) { return info.param.what; });

// The first APP1 decides, even when an Exif segment follows it.
TEST(ExifSearch, ForeignApp1BeforeAnExifSegmentMeansNoExif) {
    const std::vector<std::uint8_t> exifFile = WithMake().Build();
    std::vector<std::uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x0A, 'h', 't', 't', 'p', ':', '/', 0, 0};
    bytes.insert(bytes.end(), exifFile.begin() + 2, exifFile.end());
    const TExif exif = ReadExifBytes(bytes);
    EXPECT_FALSE(exif.HasExif);
    EXPECT_EQ(exif.Make, "");
}

TEST(ExifSearch, ReadingAgainStartsFromClearedFields) {
    TFixtureFile withMake(WithMake().Build());
    TFixtureFile withModel(TExifBuilder().Text(TDir::Ifd0, 0x0110, "EOS").Build());
    TExif exif;
    exif.ReadFromFile(withMake.Path());
    EXPECT_EQ(exif.Make, "Canon");
    exif.ReadFromFile(withModel.Path());
    EXPECT_EQ(exif.Make, "");
    EXPECT_EQ(exif.Model, "EOS");
    EXPECT_TRUE(exif.HasExif);
}

TEST(ExifClear, EmptiesEveryValueButKeepsTheByteOrder) {
    TExif exif = ReadExifBytes(TExifBuilder(true)
                                   .Text(TDir::Ifd0, 0x010F, "Canon")
                                   .Short(TDir::Ifd0, 0x0112, 6)
                                   .Short(TDir::Exif, 0x8827, 400)
                                   .Build());
    ASSERT_TRUE(exif.BigEndian);
    ASSERT_NE(exif.ExifIfdOffset, 0u);
    exif.Clear();
    const TExif fresh;
    EXPECT_EQ(exif.Make, fresh.Make);
    EXPECT_EQ(exif.Orientation, 0);
    EXPECT_EQ(exif.OrientationText, "");
    EXPECT_EQ(exif.ISOSpeedRatings, 0);
    EXPECT_EQ(exif.ExifIfdOffset, 0u);
    EXPECT_FALSE(exif.HasExif);
    EXPECT_TRUE(exif.BigEndian);
    EXPECT_FALSE(fresh.BigEndian);
}

}  // namespace
}  // namespace galerie
