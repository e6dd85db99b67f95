// IFD0: byte orders, where the directory stands, its count rules and its tags.
#include <gtest/gtest.h>

#include "exif/exif.h"
#include "exif_builder.h"

namespace galerie {
namespace {

using test::kAscii;
using test::kByte;
using test::kLong;
using test::kShort;
using test::ReadExifBytes;
using test::TDir;
using test::TExifBuilder;

constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kIso = 0x8827;

TEST(ExifSwap32, ReversesTheFourBytes) {
    EXPECT_EQ(Swap32(0x12345678u), 0x78563412u);
    EXPECT_EQ(Swap32(0x000000FFu), 0xFF000000u);
    EXPECT_EQ(Swap32(Swap32(0xA1B2C3D4u)), 0xA1B2C3D4u);
}

TEST(ExifIfd0, BothByteOrdersGiveTheSameValues) {
    for (const bool bigEndian : {false, true}) {
        const TExif exif = ReadExifBytes(TExifBuilder(bigEndian)
                                             .App0(16)
                                             .Text(TDir::Ifd0, kMake, "Canon")
                                             .Short(TDir::Ifd0, kOrientation, 6)
                                             .Text(TDir::Ifd0, kDateTime, "2002:10:26 23:35:08")
                                             .Rational(TDir::Ifd0, 0x011A, 180, 1)
                                             .Rational(TDir::Ifd0, 0x011B, 72, 1)
                                             .Build());
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        EXPECT_TRUE(exif.HasExif);
        EXPECT_EQ(exif.BigEndian, bigEndian);
        EXPECT_EQ(exif.Make, "Canon");
        EXPECT_EQ(exif.DateTime, "2002:10:26 23:35:08");
        EXPECT_EQ(exif.Orientation, 6);
        EXPECT_EQ(exif.OrientationText, "Rotated 90 right");
        EXPECT_EQ(exif.XResolution, 180);
        EXPECT_EQ(exif.YResolution, 72);
    }
}

TEST(ExifIfd0, AnyMarkOtherThanMMIsLittleEndian) {
    for (const char* mark : {"XX", "MI", "mm"}) {
        const TExif exif = ReadExifBytes(TExifBuilder(false).Mark(mark).Short(TDir::Ifd0, kOrientation, 3).Build());
        EXPECT_FALSE(exif.BigEndian) << mark;
        EXPECT_EQ(exif.Orientation, 3) << mark;
    }
}

TEST(ExifIfd0, OffsetOtherThanEightTakesTheCountThere) {
    for (const bool bigEndian : {false, true}) {
        const TExif exif = ReadExifBytes(TExifBuilder(bigEndian)
                                             .Ifd0At(26)
                                             .Text(TDir::Ifd0, kModel, "C960Z")
                                             .Short(TDir::Ifd0, kOrientation, 8)
                                             .Build());
        EXPECT_EQ(exif.Model, "C960Z");
        EXPECT_EQ(exif.Orientation, 8);
        EXPECT_EQ(exif.OrientationText, "Rotated 90 left");
    }
}

// The entries that follow a directory's counted ones: a 4-byte zero "next directory"
// offset, which reads as an entry with tag 0.
TEST(ExifIfd0, CountZeroReadsOnUntilATagZero) {
    const TExif exif = ReadExifBytes(TExifBuilder()
                                         .Ifd0Count(0)
                                         .Text(TDir::Ifd0, kMake, "Canon")
                                         .Text(TDir::Ifd0, kModel, "EOS D60")
                                         .Short(TDir::Ifd0, kOrientation, 6)
                                         .Build());
    EXPECT_EQ(exif.Make, "Canon");
    EXPECT_EQ(exif.Model, "EOS D60");
    EXPECT_EQ(exif.Orientation, 6);
}

TEST(ExifIfd0, CountZeroReadsAtMostOneHundredEntries) {
    for (const int fillers : {99, 100}) {
        TExifBuilder b;
        b.Ifd0Count(0);
        for (int i = 0; i < fillers; ++i) b.Short(TDir::Ifd0, 0x9999, 1);  // a tag the reader passes over
        b.Short(TDir::Ifd0, kOrientation, 6);
        const TExif exif = ReadExifBytes(b.Build());
        EXPECT_EQ(exif.Orientation, fillers < 100 ? 6 : 0) << fillers << " entries before";
    }
}

TEST(ExifIfd0, TagZeroEndsTheWalk) {
    const TExif exif = ReadExifBytes(TExifBuilder()
                                         .Text(TDir::Ifd0, kMake, "Canon")
                                         .Short(TDir::Ifd0, 0x0000, 0)
                                         .Text(TDir::Ifd0, kModel, "not read")
                                         .Build());
    EXPECT_EQ(exif.Make, "Canon");
    EXPECT_EQ(exif.Model, "");
}

TEST(ExifIfd0, EveryTextTagFillsItsField) {
    struct TTextTag {
        std::uint16_t tag;
        std::string TExif::*field;
    };
    const TTextTag tags[] = {
        {0x010E, &TExif::ImageDescription}, {0x010F, &TExif::Make},     {0x0110, &TExif::Model},
        {0x0131, &TExif::Software},         {0x0132, &TExif::DateTime}, {0x013B, &TExif::Artist},
        {0x8298, &TExif::Copyright},
    };
    TExifBuilder b(true);
    for (const TTextTag& t : tags) b.Text(TDir::Ifd0, t.tag, "value " + std::to_string(t.tag));
    const TExif exif = ReadExifBytes(b.Build());
    for (const TTextTag& t : tags) EXPECT_EQ(exif.*t.field, "value " + std::to_string(t.tag));
}

TEST(ExifIfd0, LaterEntryOfATagWins) {
    const TExif exif = ReadExifBytes(TExifBuilder()
                                         .Text(TDir::Ifd0, kMake, "First")
                                         .Short(TDir::Ifd0, kOrientation, 3)
                                         .Text(TDir::Ifd0, kMake, "Second")
                                         .Short(TDir::Ifd0, kOrientation, 1)
                                         .Build());
    EXPECT_EQ(exif.Make, "Second");
    EXPECT_EQ(exif.Orientation, 1);
    EXPECT_EQ(exif.OrientationText, "Normal");
}

TEST(ExifIfd0, OrientationTexts) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {1, "Normal"},
        {2, "Mirrored"},
        {3, "Rotated 180"},
        {4, "Rotated 180, mirrored"},
        {5, "Rotated 90 left, mirrored"},
        {6, "Rotated 90 right"},
        {7, "Rotated 90 right, mirrored"},
        {8, "Rotated 90 left"},
        {0, "Unknown"},
        {9, "Unknown"},
        {255, "Unknown"},
    };
    for (const auto& [code, text] : cases) {
        const TExif exif = ReadExifBytes(TExifBuilder().Short(TDir::Ifd0, kOrientation, code).Build());
        EXPECT_EQ(exif.Orientation, code);
        EXPECT_EQ(exif.OrientationText, text) << code;
    }
    const TExif absent = ReadExifBytes(TExifBuilder().Text(TDir::Ifd0, kMake, "Canon").Build());
    EXPECT_TRUE(absent.HasExif);
    EXPECT_EQ(absent.Orientation, 0);
    EXPECT_EQ(absent.OrientationText, "");
}

// BYTE and SHORT values keep their low 8 bits, LONG values their low 8 bits as the code;
// ISOSpeedRatings alone keeps a whole SHORT.
TEST(ExifIfd0, ShortValuesAreNarrowedExceptIsoSpeedRatings) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        const TExif exif = ReadExifBytes(
            TExifBuilder(bigEndian).Short(TDir::Ifd0, kOrientation, 0x0106).Short(TDir::Exif, kIso, 400).Build());
        EXPECT_EQ(exif.Orientation, 6);
        EXPECT_EQ(exif.OrientationText, "Rotated 90 right");
        EXPECT_EQ(exif.ISOSpeedRatings, 400);

        const TExif asByte =
            ReadExifBytes(TExifBuilder(bigEndian).Short(TDir::Ifd0, kOrientation, 0x0203, kByte).Build());
        EXPECT_EQ(asByte.Orientation, 3);

        // A LONG orientation: the code is the low byte and the text follows the code.
        const TExif asLong = ReadExifBytes(TExifBuilder(bigEndian).Long(TDir::Ifd0, kOrientation, 0x0108).Build());
        EXPECT_EQ(asLong.Orientation, 8);
        EXPECT_EQ(asLong.OrientationText, "Rotated 90 left");
    }
}

TEST(ExifIfd0, TheFieldTypeDoesNotChooseTheField) {
    // A Make stored as UNDEFINED bytes is still read as text; a DateTime as LONG too.
    const TExif exif = ReadExifBytes(TExifBuilder()
                                         .Data(TDir::Ifd0, kMake, 7, 6, {'N', 'i', 'k', 'o', 'n', 0})
                                         .Data(TDir::Ifd0, kDateTime, kLong, 5, {'2', '0', '0', '1', 0, 0, 0, 0})
                                         .Build());
    EXPECT_EQ(exif.Make, "Nikon");
    EXPECT_EQ(exif.DateTime, "2001");
}

TEST(ExifText, CountAndTrailingBytes) {
    struct TCase {
        const char* what;
        std::vector<std::uint8_t> stored;
        std::uint32_t count;
        std::string expected;
    };
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    const TCase cases[] = {
        {"Count 20 with its NUL", bytes(std::string("2002:10:26 23:35:08") + '\0'), 20, "2002:10:26 23:35:08"},
        {"trailing spaces removed", bytes("2002:10:26 23:35:08    " + std::string(1, '\0')), 24, "2002:10:26 23:35:08"},
        {"leading spaces kept", bytes("  Canon" + std::string(1, '\0')), 8, "  Canon"},
        {"trailing control bytes removed", bytes("Canon\t\r\n\x01" + std::string(1, '\0')), 10, "Canon"},
        {"stops at the first NUL", bytes("Can\0on" + std::string(1, '\0')), 7, "Can"},
        {"Count shorter than the text: Count - 1 bytes", bytes(std::string("Canon") + '\0'), 4, "Can"},
        {"Count 2 reads one byte", bytes(std::string("Canon") + '\0'), 2, "C"},
        {"Count 1 reads one byte", bytes(std::string("Canon") + '\0'), 1, "C"},
        {"Count 0 is the empty text", bytes(std::string("Canon") + '\0'), 0, ""},
        {"only blanks", bytes("   " + std::string(1, '\0')), 4, ""},
        {"bytes above 127 kept as stored", bytes("Fran\xE7ois" + std::string(1, '\0')), 9, "Fran\xE7ois"},
    };
    for (const TCase& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const TExif exif =
                ReadExifBytes(TExifBuilder(bigEndian).Data(TDir::Ifd0, kDateTime, kAscii, c.count, c.stored).Build());
            EXPECT_EQ(exif.DateTime, c.expected) << c.what;
        }
    }
}

TEST(ExifText, ShortTextIsReadAtTheOffsetNotFromTheEntry) {
    // "AB\0" fits the value field, where TIFF keeps it; the reader takes the field as an
    // offset (0x00004241 in a little-endian file), which lies past the end: empty text.
    const TExif exif = ReadExifBytes(
        TExifBuilder().Raw(TDir::Ifd0, kMake, kAscii, 3, 0x00004241).Short(TDir::Ifd0, kOrientation, 1).Build());
    EXPECT_EQ(exif.Make, "");
    EXPECT_EQ(exif.Orientation, 1);  // the walk went on
}

TEST(ExifText, TextRunningIntoTheEndOfTheFileIsEmpty) {
    // "Canon" are the last bytes of the file, without NUL. Count 6 asks for exactly those
    // five; Count 40 asks for more than the file holds, a failed read.
    for (const std::uint32_t count : {6u, 40u}) {
        std::vector<std::uint8_t> bytes = TExifBuilder().Text(TDir::Ifd0, kMake, "Canon", count).Tail({}).Build();
        ASSERT_EQ(bytes.back(), 0);
        bytes.pop_back();
        const TExif exif = ReadExifBytes(bytes);
        EXPECT_TRUE(exif.HasExif);
        EXPECT_EQ(exif.Make, count == 6 ? "Canon" : "") << count;
    }
}

}  // namespace
}  // namespace galerie
