// Hostile and broken files: each read ends, in bounded time and memory, with values or
// with the short-read error, and the file is closed afterwards.
#include <gtest/gtest.h>

#include <dirent.h>

#include <sstream>

#include "exif/exif.h"
#include "exif/exif_print.h"
#include "exif_builder.h"
#include "platform/errors.h"

namespace galerie {
namespace {

using test::kAscii;
using test::kShort;
using test::ReadExifBytes;
using test::TDir;
using test::TExifBuilder;
using test::TFixtureFile;

constexpr std::uint16_t kMake = 0x010F;
constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kIso = 0x8827;

int OpenFileDescriptors() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir)) ++count;
        ::closedir(dir);
    }
    return count;
}

// Reads the file and returns the error text, or "" when the read succeeded.
std::string ReadError(TExif& exif, const std::string& path) {
    try {
        exif.ReadFromFile(path);
    } catch (const EInOutError& e) {
        return e.what();
    }
    return "";
}

TEST(ExifHostile, Ifd0OffsetPastTheEndIsAShortRead) {
    TFixtureFile file(TExifBuilder().Ifd0OffsetField(0x7FFF0000).Text(TDir::Ifd0, kMake, "Canon").Build());
    TExif exif;
    EXPECT_EQ(ReadError(exif, file.Path()), kReadBeyondEnd);
    EXPECT_TRUE(exif.HasExif);
    EXPECT_EQ(exif.Make, "");
    EXPECT_EQ(exif.SourceFile, nullptr);
}

TEST(ExifHostile, NegativePositionsAreTheInOutError) {
    // The TIFF base plus the offset wraps below 0 as a 32-bit file position.
    const std::uint32_t minusSixteen = 0xFFFFFFF0u;
    TFixtureFile toIfd0(TExifBuilder().Ifd0OffsetField(minusSixteen).Build());
    TFixtureFile toExif(TExifBuilder().Text(TDir::Ifd0, kMake, "Canon").ExifPointer(minusSixteen).Build());
    TFixtureFile toValue(
        TExifBuilder().Text(TDir::Ifd0, kMake, "Canon").Raw(TDir::Ifd0, kModel, kAscii, 10, minusSixteen).Build());
    for (const TFixtureFile* file : {&toIfd0, &toExif, &toValue}) {
        TExif exif;
        const int descriptors = OpenFileDescriptors();
        EXPECT_NE(ReadError(exif, file->Path()), "");
        EXPECT_EQ(OpenFileDescriptors(), descriptors);
        EXPECT_EQ(exif.SourceFile, nullptr);
        EXPECT_TRUE(exif.HasExif);
        // Values read before the failure stay.
        if (file != &toIfd0) {
            EXPECT_EQ(exif.Make, "Canon");
        }
    }
    // An offset that wraps to a position inside the file is simply read there:
    // 0xFFFFFFFE from TIFF base 12 is position 10, the identifier's two NULs.
    const TExif wrapped = ReadExifBytes(TExifBuilder().Raw(TDir::Ifd0, kMake, kAscii, 10, 0xFFFFFFFEu).Build());
    EXPECT_EQ(wrapped.Make, "");
}

TEST(ExifHostile, ExifOffsetPastTheEndKeepsIfd0Values) {
    TFixtureFile file(TExifBuilder().Text(TDir::Ifd0, kMake, "Canon").ExifPointer(0x00FFFFFF).Build());
    TExif exif;
    EXPECT_EQ(ReadError(exif, file.Path()), kReadBeyondEnd);
    EXPECT_EQ(exif.Make, "Canon");
    EXPECT_EQ(exif.ExifIfdOffset, 0x00FFFFFFu);
}

TEST(ExifHostile, ExifOffsetBackIntoIfd0Ends) {
    // The sub-directory walk reads IFD0's entries again, where no Exif tag is found.
    TExifBuilder b;
    b.Text(TDir::Ifd0, kMake, "Canon").Short(TDir::Ifd0, kOrientation, 6).ExifPointer(8);
    const TExif exif = ReadExifBytes(b.Build());
    EXPECT_EQ(exif.Make, "Canon");
    EXPECT_EQ(exif.Orientation, 6);
    EXPECT_EQ(exif.ExifIfdOffset, 8u);
    // Pointing at its own entry, the sub-directory of itself.
    const TExif self = ReadExifBytes(TExifBuilder().Short(TDir::Exif, kIso, 100).ExifPointer(8).Build());
    EXPECT_EQ(self.ISOSpeedRatings, 0);
}

TEST(ExifHostile, TextCountBeyondAnyLimit) {
    // Count 0xFFFFFFFF on a short text: read up to its NUL.
    const TExif shortText = ReadExifBytes(TExifBuilder().Text(TDir::Ifd0, kMake, "Canon", 0xFFFFFFFFu).Build());
    EXPECT_EQ(shortText.Make, "Canon");

    // 70000 bytes without NUL: the text stops at 65534 bytes, the longest it may be.
    std::vector<std::uint8_t> longText(70000, 'x');
    const TExif capped = ReadExifBytes(TExifBuilder()
                                           .Data(TDir::Ifd0, kModel, kAscii, 0xFFFFFFFFu, longText)
                                           .Short(TDir::Ifd0, kOrientation, 3)
                                           .Build());
    EXPECT_EQ(capped.Model, std::string(65534, 'x'));
    EXPECT_EQ(capped.Orientation, 3);

    // A Count of 70000 for the same bytes reads no more.
    const TExif counted = ReadExifBytes(TExifBuilder().Data(TDir::Ifd0, kModel, kAscii, 70000, longText).Build());
    EXPECT_EQ(counted.Model.size(), 65534u);
}

// 65535 entries, each naming a 65534-byte text without a NUL: 4 GB of text reads were
// the file taken at its word. The walk still reaches its last entry.
TEST(ExifHostile, FullDirectoryOfLongTextsEnds) {
    for (const TDir dir : {TDir::Ifd0, TDir::Exif}) {
        const std::uint16_t textTag = dir == TDir::Ifd0 ? kMake : 0x9003;  // Make or DateTimeOriginal
        TExifBuilder b;
        b.Data(dir, textTag, kAscii, 0xFFFF, std::vector<std::uint8_t>(65534, 'x'));
        for (int i = 1; i < 65534; ++i) b.Raw(dir, textTag, kAscii, 0xFFFF, 0);  // patched below
        b.Short(dir, dir == TDir::Ifd0 ? kOrientation : kIso, 6);
        std::vector<std::uint8_t> bytes = b.Build();
        // Point every text entry at the first one's data: the entries' value fields hold 0,
        // which is the TIFF base; the first entry holds the data offset. Copy it over.
        const std::size_t tiff = b.TiffBase();
        const std::size_t firstEntry =
            tiff + 8 + (dir == TDir::Ifd0 ? 2 : 2 + 12 * 1 + 4 + 2);  // Exif: after IFD0's pointer entry
        for (int i = 1; i < 65534; ++i)
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(firstEntry + 8), 4,
                        bytes.begin() + static_cast<std::ptrdiff_t>(firstEntry + 12 * i + 8));
        const TExif exif = ReadExifBytes(bytes);
        if (dir == TDir::Ifd0) {
            EXPECT_EQ(exif.Orientation, 6);
            EXPECT_LE(exif.Make.size(), 65534u);
        } else {
            EXPECT_EQ(exif.ISOSpeedRatings, 6);
            EXPECT_LE(exif.DateTimeOriginal.size(), 65534u);
        }
    }
}

// One line per field, for comparing whole records.
std::vector<std::string> Lines(const TExif& exif) {
    std::ostringstream out;
    PrintExif(exif, out);
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A file with a value of every kind, cut at every length: each read either succeeds or
// fails with the short-read error, and every field holds its full value or its cleared
// one (the two texts that a failed value read does not leave empty excepted).
TEST(ExifHostile, EveryTruncationPointOfAValidFile) {
    for (const bool bigEndian : {false, true}) {
        TExifBuilder b(bigEndian);
        b.App0(16)
            .Text(TDir::Ifd0, kMake, "Canon")
            .Text(TDir::Ifd0, kModel, "Canon EOS D60")
            .Short(TDir::Ifd0, kOrientation, 6)
            .Rational(TDir::Ifd0, 0x011A, 180, 1)
            .Text(TDir::Ifd0, 0x0132, "2002:10:26 23:35:08")
            .Rational(TDir::Exif, 0x829A, 1, 125)
            .Rational(TDir::Exif, 0x829D, 28, 10)
            .Short(TDir::Exif, kIso, 400)
            .Text(TDir::Exif, 0x9003, "2002:10:26 19:26:35")
            .Rational(TDir::Exif, 0x9201, 6907, 1000)
            .Short(TDir::Exif, 0x9207, 5)
            .Short(TDir::Exif, 0x9209, 25)
            .Long(TDir::Exif, 0xA002, 1772);
        const std::vector<std::uint8_t> full = b.Build();
        const std::vector<std::string> fullLines = Lines(ReadExifBytes(full));
        TExif cleared;
        const std::vector<std::string> clearedLines = Lines(cleared);
        ASSERT_EQ(fullLines.size(), clearedLines.size());

        test::TempDir dir;
        const std::string path = dir.File("cut.jpg");
        for (std::size_t size = 0; size <= full.size(); ++size) {
            WriteWholeFile(path,
                           std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
            TExif exif;
            const std::string error = ReadError(exif, path);
            SCOPED_TRACE(size);
            EXPECT_TRUE(error.empty() || error == kReadBeyondEnd) << error;
            EXPECT_EQ(exif.SourceFile, nullptr);
            const std::vector<std::string> lines = Lines(exif);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i] == "ExposureTime:  seconds" || lines[i] == "ShutterSpeedValue: 1/1 seconds") continue;
                if (lines[i].rfind("BigEndian:", 0) == 0) continue;  // set from the header once read
                EXPECT_TRUE(lines[i] == fullLines[i] || lines[i] == clearedLines[i]) << lines[i];
            }
        }
    }
}

TEST(ExifHostile, EntryCountOfAnEmptyRemainderIsAShortRead) {
    // The Exif pointer aims at the last byte of the file: one byte of a 2-byte count.
    TExifBuilder b;
    b.Short(TDir::Ifd0, kOrientation, 8).Tail({});
    std::vector<std::uint8_t> bytes = b.ExifPointer(0).Build();
    const std::uint32_t lastByte = static_cast<std::uint32_t>(bytes.size() - 1 - b.TiffBase());
    bytes = b.ExifPointer(lastByte).Build();
    TFixtureFile file(bytes);
    TExif exif;
    EXPECT_EQ(ReadError(exif, file.Path()), kReadBeyondEnd);
    EXPECT_EQ(exif.Orientation, 8);
}

}  // namespace
}  // namespace galerie
