// The Exif sub-directory: its walk and the value rules of each tag.
#include <gtest/gtest.h>

#include <functional>

#include "exif/exif.h"
#include "exif/exif_tables.h"
#include "exif_builder.h"

namespace galerie {
namespace {

using test::kLong;
using test::kShort;
using test::kUndefined;
using test::ReadExifBytes;
using test::TDir;
using test::TExifBuilder;

constexpr std::uint16_t kExposureTime = 0x829A;
constexpr std::uint16_t kFNumber = 0x829D;
constexpr std::uint16_t kExposureProgram = 0x8822;
constexpr std::uint16_t kIso = 0x8827;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kCompressedBitsPerPixel = 0x9102;
constexpr std::uint16_t kShutterSpeed = 0x9201;
constexpr std::uint16_t kAperture = 0x9202;
constexpr std::uint16_t kMaxAperture = 0x9205;
constexpr std::uint16_t kMeteringMode = 0x9207;
constexpr std::uint16_t kLightSource = 0x9208;
constexpr std::uint16_t kFlash = 0x9209;
constexpr std::uint16_t kUserComment = 0x9286;
constexpr std::uint16_t kPixelX = 0xA002;
constexpr std::uint16_t kPixelY = 0xA003;

TExif ReadExifEntry(const std::function<void(TExifBuilder&)>& add, bool bigEndian = false) {
    TExifBuilder b(bigEndian);
    add(b);
    return ReadExifBytes(b.Build());
}

TExif ReadRational(std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator, bool bigEndian = false) {
    return ReadExifEntry([&](TExifBuilder& b) { b.Rational(TDir::Exif, tag, numerator, denominator); }, bigEndian);
}

// Coded values: the field holds the low 8 bits, the text is chosen by the whole value.
struct TCodedCase {
    std::uint16_t tag;
    std::uint8_t TExif::*code;
    std::string TExif::*text;
    std::uint32_t value;  // stored as SHORT when it fits 8 bits, else as LONG
    std::uint8_t expectedCode;
    const char* expectedText;
};

class ExifCodedValue : public ::testing::TestWithParam<TCodedCase> {};

TEST_P(ExifCodedValue, CodeAndDescription) {
    const TCodedCase& c = GetParam();
    for (const bool bigEndian : {false, true}) {
        const TExif exif = ReadExifEntry(
            [&](TExifBuilder& b) {
                if (c.value <= 0xFF)
                    b.Short(TDir::Exif, c.tag, static_cast<std::uint16_t>(c.value));
                else
                    b.Long(TDir::Exif, c.tag, c.value);
            },
            bigEndian);
        EXPECT_EQ(exif.*c.code, c.expectedCode);
        EXPECT_EQ(exif.*c.text, c.expectedText);
    }
}

constexpr auto kProgram = &TExif::ExposureProgram;
constexpr auto kProgramText = &TExif::ExposureProgramText;
constexpr auto kMetering = &TExif::MeteringMode;
constexpr auto kMeteringText = &TExif::MeteringModeText;
constexpr auto kLight = &TExif::LightSource;
constexpr auto kLightText = &TExif::LightSourceText;
constexpr auto kFlashCode = &TExif::Flash;
constexpr auto kFlashText = &TExif::FlashText;

// Kept as laid out: one case per line.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ExposureProgram, ExifCodedValue,
    ::testing::Values(TCodedCase{kExposureProgram, kProgram, kProgramText, 0, 0, "Unknown"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 1, 1, "Manual Control"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 2, 2, "Normal Program"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 3, 3, "Aperture Priority"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 4, 4, "Shutter Priority"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 5, 5, "Creative Program"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 6, 6, "Action Program"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 7, 7, "Portrait Mode"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 8, 8, "Landscape Mode"},
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 9, 9, "Unknown"},
                      // A LONG 0x101: code 1, but the text follows the whole value.
                      TCodedCase{kExposureProgram, kProgram, kProgramText, 0x101, 1, "Unknown"}));

INSTANTIATE_TEST_SUITE_P(
    MeteringMode, ExifCodedValue,
    ::testing::Values(TCodedCase{kMeteringMode, kMetering, kMeteringText, 0, 0, "Unknown"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 1, 1, "Average"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 2, 2, "Center Weighted Average"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 3, 3, "Spot"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 4, 4, "Multi Spot"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 5, 5, "Pattern"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 6, 6, "Partial"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 7, 7, "Other"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 8, 8, "Unknown"},
                      TCodedCase{kMeteringMode, kMetering, kMeteringText, 255, 255, "Unknown"}));

INSTANTIATE_TEST_SUITE_P(
    LightSource, ExifCodedValue,
    ::testing::Values(TCodedCase{kLightSource, kLight, kLightText, 0, 0, "Unknown"},
                      TCodedCase{kLightSource, kLight, kLightText, 1, 1, "Daylight"},
                      TCodedCase{kLightSource, kLight, kLightText, 2, 2, "Flourescent"},
                      TCodedCase{kLightSource, kLight, kLightText, 3, 3, "Tungsten"},
                      TCodedCase{kLightSource, kLight, kLightText, 4, 4, "Unknown"},
                      TCodedCase{kLightSource, kLight, kLightText, 10, 10, "Flash"},
                      TCodedCase{kLightSource, kLight, kLightText, 17, 17, "Standard Light A"},
                      TCodedCase{kLightSource, kLight, kLightText, 18, 18, "Standard Light B"},
                      TCodedCase{kLightSource, kLight, kLightText, 19, 19, "Standard Light C"},
                      TCodedCase{kLightSource, kLight, kLightText, 20, 20, "D55"},
                      TCodedCase{kLightSource, kLight, kLightText, 21, 21, "D65"},
                      TCodedCase{kLightSource, kLight, kLightText, 22, 22, "D75"},
                      TCodedCase{kLightSource, kLight, kLightText, 255, 255, "Other"},
                      TCodedCase{kLightSource, kLight, kLightText, 0x1FF, 255, "Unknown"}));

INSTANTIATE_TEST_SUITE_P(
    Flash, ExifCodedValue,
    ::testing::Values(TCodedCase{kFlash, kFlashCode, kFlashText, 0, 0, "No Flash"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 1, 1, "Flash"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 5, 5, "Flash No Strobe"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 7, 7, "Flash Strobe"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 25, 25, "Flash (Auto)"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 16, 16, "No Flash"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 9, 9, "No Flash"},
                      TCodedCase{kFlash, kFlashCode, kFlashText, 0x119, 25, "No Flash"}));
// clang-format on

TEST(ExifTables, DescriptionsOutsideTheTables) {
    EXPECT_STREQ(OrientationDescription(0xFFFFFFFFu), "Unknown");
    EXPECT_STREQ(ExposureProgramDescription(1000), "Unknown");
    EXPECT_STREQ(MeteringModeDescription(0xFFFFFFFFu), "Unknown");
    EXPECT_STREQ(LightSourceDescription(0x100000FFu), "Unknown");
    EXPECT_STREQ(FlashDescription(0x10000001u), "No Flash");
}

// Rationals written with two decimals, one trailing "0" removed.
TEST(ExifDecimal, RationalsAsNumbers) {
    struct TCase {
        std::uint16_t tag;
        std::string TExif::*field;
        std::uint32_t numerator, denominator;
        const char* expected;
    };
    const TCase cases[] = {
        {kFNumber, &TExif::FNumber, 56, 10, "5.6"},
        {kFNumber, &TExif::FNumber, 28, 10, "2.8"},
        {kFNumber, &TExif::FNumber, 4, 1, "4.0"},
        {kFNumber, &TExif::FNumber, 29, 8, "3.63"},  // 3.625: half away from zero
        {kFNumber, &TExif::FNumber, 0, 5, "0.0"},
        {kFNumber, &TExif::FNumber, 2985, 1000, "2.99"},  // 2.985 held as 2.98499...: rounded at 18 digits first
        {kFNumber, &TExif::FNumber, 1, 3, "0.33"},
        {kFNumber, &TExif::FNumber, 2, 3, "0.67"},
        {kFNumber, &TExif::FNumber, 0xFFFFFFFFu, 1, "4294967295.0"},
        {kFNumber, &TExif::FNumber, 99999, 10000, "10.0"},
        {kAperture, &TExif::ApertureValue, 497, 100, "4.97"},
        {kAperture, &TExif::ApertureValue, 300, 100, "3.0"},
        {kMaxAperture, &TExif::MaxApertureValue, 30, 10, "3.0"},
        {kMaxAperture, &TExif::MaxApertureValue, 3, 1000, "0.0"},
        {kCompressedBitsPerPixel, &TExif::CompressedBitsPerPixel, 2, 1, "2.0"},
        {kCompressedBitsPerPixel, &TExif::CompressedBitsPerPixel, 5, 0, ""},
        {kCompressedBitsPerPixel, &TExif::CompressedBitsPerPixel, 0, 0, ""},
    };
    for (const TCase& c : cases) {
        for (const bool bigEndian : {false, true}) {
            const TExif exif = ReadRational(c.tag, c.numerator, c.denominator, bigEndian);
            EXPECT_EQ(exif.*c.field, c.expected) << c.numerator << "/" << c.denominator;
        }
    }
}

TEST(ExifExposureTime, FractionFollowedBySeconds) {
    struct TCase {
        std::uint32_t numerator, denominator;
        const char* expected;
    };
    const TCase cases[] = {
        {1, 125, "1/125 seconds"},
        {10, 1250, "10/1250 seconds"},  // not reduced
        {7, 1000000, "0 seconds"},
        {123456, 1000000, "0 seconds"},
        {5, 0, "5/0 seconds"},
        {0, 0, "0/0 seconds"},
        {0xFFFFFFFFu, 0xFFFFFFFEu, "4294967295/4294967294 seconds"},
    };
    for (const TCase& c : cases)
        for (const bool bigEndian : {false, true})
            EXPECT_EQ(ReadRational(kExposureTime, c.numerator, c.denominator, bigEndian).ExposureTime, c.expected);

    // An unreadable value still ends in " seconds".
    const TExif unreadable = ReadExifEntry([](TExifBuilder& b) { b.Raw(TDir::Exif, kExposureTime, 5, 1, 0x00FFFFFF); });
    EXPECT_EQ(unreadable.ExposureTime, " seconds");
}

TEST(ExifShutterSpeed, ApexTimeValueAsAFraction) {
    struct TCase {
        std::uint32_t numerator, denominator;
        std::string expected;
    };
    const TCase cases[] = {
        {6907, 1000, "1/120 seconds"},
        {0, 1, "1/1 seconds"},
        {5, 0, "1/1 seconds"},  // a failed division is 0
        {0, 0, "1/1 seconds"},
        {5, 1, "1/32 seconds"},
        {3, 2, "1/3 seconds"},  // 2.83
        {1, 2, "1/1 seconds"},  // 1.41
        {9965, 1000, "1/999 seconds"},
        {60, 1, "1/1152921504606846980 seconds"},  // 2^60 = ...976: 18 significant digits first
        {100, 1, "1/1267650600228229400000000000000 seconds"},
        {0xFFFFFFFFu, 1, "1 seconds"},
        {65535, 1, "1 seconds"},
        {65534, 1, ""},
        {20000, 1, ""},
        {16384, 1, ""},
    };
    for (const TCase& c : cases)
        for (const bool bigEndian : {false, true})
            EXPECT_EQ(ReadRational(kShutterSpeed, c.numerator, c.denominator, bigEndian).ShutterSpeedValue, c.expected)
                << c.numerator << "/" << c.denominator;

    // The largest power that the extended range holds: written whole, 4932 digits.
    const std::string largest = ReadRational(kShutterSpeed, 16383, 1).ShutterSpeedValue;
    // 2^16383 = 5948657476786158825428796...: the 18th digit rounds up, zeros follow.
    EXPECT_EQ(largest.substr(0, 21), "1/5948657476786158830");
    EXPECT_EQ(largest.size(), 2 + 4932 + 8u);
    EXPECT_EQ(largest.substr(largest.size() - 12), "0000 seconds");

    // An unreadable value counts as 0.
    const TExif unreadable =
        ReadExifEntry([](TExifBuilder& b) { b.Raw(TDir::Exif, kShutterSpeed, 10, 1, 0x00FFFFFF); });
    EXPECT_EQ(unreadable.ShutterSpeedValue, "1/1 seconds");
}

TEST(ExifIso, WholeSixteenBitsInBothByteOrders) {
    for (const bool bigEndian : {false, true}) {
        EXPECT_EQ(ReadExifEntry([](TExifBuilder& b) { b.Short(TDir::Exif, kIso, 800); }, bigEndian).ISOSpeedRatings,
                  800);
        EXPECT_EQ(ReadExifEntry([](TExifBuilder& b) { b.Short(TDir::Exif, kIso, 0xFFFF); }, bigEndian).ISOSpeedRatings,
                  0xFFFF);
        // A LONG keeps its low 16 bits.
        EXPECT_EQ(ReadExifEntry([](TExifBuilder& b) { b.Long(TDir::Exif, kIso, 70000); }, bigEndian).ISOSpeedRatings,
                  70000 - 65536);
    }
}

TEST(ExifPixelDimension, LongWholeShortNarrowed) {
    for (const bool bigEndian : {false, true}) {
        const TExif exif = ReadExifEntry(
            [](TExifBuilder& b) { b.Long(TDir::Exif, kPixelX, 3072).Long(TDir::Exif, kPixelY, 0xFFFFFFFFu); },
            bigEndian);
        EXPECT_EQ(exif.PixelXDimension, 3072);
        EXPECT_EQ(exif.PixelYDimension, -1);
        // A SHORT passes through the 8-bit narrowing of every SHORT but ISOSpeedRatings.
        const TExif asShort = ReadExifEntry(
            [](TExifBuilder& b) { b.Short(TDir::Exif, kPixelX, 640).Short(TDir::Exif, kPixelY, 200); }, bigEndian);
        EXPECT_EQ(asShort.PixelXDimension, 640 & 0xFF);
        EXPECT_EQ(asShort.PixelYDimension, 200);
    }
}

TEST(ExifTexts, DatesAndUserComment) {
    const TExif exif = ReadExifEntry([](TExifBuilder& b) {
        b.Text(TDir::Exif, kDateTimeOriginal, "2002:10:26 19:26:35")
            .Text(TDir::Exif, kDateTimeDigitized, "2002:10:26 19:26:36  ")
            .Data(TDir::Exif, kUserComment, kUndefined, 14,
                  {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'H', 'e', 'l', 'l', 'o', 0});
    });
    EXPECT_EQ(exif.DateTimeOriginal, "2002:10:26 19:26:35");
    EXPECT_EQ(exif.DateTimeDigitized, "2002:10:26 19:26:36");
    EXPECT_EQ(exif.UserComment, "ASCII");  // the character-code prefix only

    const TExif undefinedCode = ReadExifEntry([](TExifBuilder& b) {
        b.Data(TDir::Exif, kUserComment, kUndefined, 13, {0, 0, 0, 0, 0, 0, 0, 0, 'H', 'e', 'l', 'l', 'o'});
    });
    EXPECT_EQ(undefinedCode.UserComment, "");
}

TEST(ExifWalk, CountZeroReadsNothing) {
    const TExif exif = ReadExifEntry(
        [](TExifBuilder& b) { b.ExifCount(0).Short(TDir::Exif, kIso, 400).Text(TDir::Ifd0, 0x010F, "Canon"); });
    EXPECT_NE(exif.ExifIfdOffset, 0u);
    EXPECT_EQ(exif.ISOSpeedRatings, 0);
    EXPECT_EQ(exif.Make, "Canon");
}

TEST(ExifWalk, TagZeroEndsTheWalkEarly) {
    const TExif exif = ReadExifEntry(
        [](TExifBuilder& b) { b.Short(TDir::Exif, kIso, 400).Short(TDir::Exif, 0, 0).Short(TDir::Exif, kFlash, 25); });
    EXPECT_EQ(exif.ISOSpeedRatings, 400);
    EXPECT_EQ(exif.Flash, 0);
    EXPECT_EQ(exif.FlashText, "");
}

TEST(ExifWalk, WalkGoesOnAfterValuesThatCannotBeComputed) {
    const TExif exif = ReadExifEntry([](TExifBuilder& b) {
        b.Rational(TDir::Exif, kFNumber, 5, 0)
            .Rational(TDir::Exif, kShutterSpeed, 20000, 1)
            .Raw(TDir::Exif, kDateTimeOriginal, 2, 20, 0x7FFFFFF0)  // far past the end
            .Short(TDir::Exif, kIso, 200);
    });
    EXPECT_EQ(exif.FNumber, "");
    EXPECT_EQ(exif.ShutterSpeedValue, "");
    EXPECT_EQ(exif.DateTimeOriginal, "");
    EXPECT_EQ(exif.ISOSpeedRatings, 200);
}

TEST(ExifWalk, NoPointerOrPointerZeroLeavesTheSubDirectoryUnread) {
    // The sub-directory is there, but IFD0 points nowhere.
    const TExif zero = ReadExifEntry([](TExifBuilder& b) { b.ExifPointer(0).Short(TDir::Exif, kIso, 400); });
    EXPECT_EQ(zero.ExifIfdOffset, 0u);
    EXPECT_EQ(zero.ISOSpeedRatings, 0);
    // A later tag of the same kind replaces an earlier one, here the text of ExposureTime.
    const TExif twice = ReadExifEntry([](TExifBuilder& b) {
        b.Rational(TDir::Exif, kExposureTime, 1, 60).Rational(TDir::Exif, kExposureTime, 1, 125);
    });
    EXPECT_EQ(twice.ExposureTime, "1/125 seconds");
}

TEST(ExifWalk, SubDirectoryEntriesInIfd0AreNotRead) {
    // Tags of the Exif sub-directory mean nothing in IFD0, and IFD0 tags nothing there.
    const TExif exif = ReadExifEntry([](TExifBuilder& b) {
        b.Short(TDir::Ifd0, kIso, 400).Text(TDir::Exif, 0x010F, "Canon").Short(TDir::Exif, kFlash, 1);
    });
    EXPECT_EQ(exif.ISOSpeedRatings, 0);
    EXPECT_EQ(exif.Make, "");
    EXPECT_EQ(exif.FlashText, "Flash");
}

}  // namespace
}  // namespace galerie
