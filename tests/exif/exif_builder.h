// Builds small JPEG files with an EXIF segment, byte by byte, so each test states only
// what it is about: SOI, an optional APP0 of any length, filler bytes, then APP1 with a
// TIFF header ("II", "MM" or any mark), IFD0 and the Exif sub-directory with entries of
// any type. Values that do not fit an entry go to a data area after the directories.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "exif/exif.h"
#include "platform/files.h"

namespace galerie::test {

enum class TDir { Ifd0, Exif };

// TIFF field types used by the tests.
inline constexpr std::uint16_t kByte = 1;
inline constexpr std::uint16_t kAscii = 2;
inline constexpr std::uint16_t kShort = 3;
inline constexpr std::uint16_t kLong = 4;
inline constexpr std::uint16_t kRational = 5;
inline constexpr std::uint16_t kUndefined = 7;

class TExifBuilder {
public:
    explicit TExifBuilder(bool bigEndian = false) : bigEndian_(bigEndian), mark_(bigEndian ? "MM" : "II") {}

    // Kept as laid out: one setter per line.
    // clang-format off
    // An APP0 segment right after SOI whose length field is `length` (16 is JFIF's usual).
    TExifBuilder& App0(std::uint16_t length) { app0Length_ = length; return *this; }
    // Zero bytes between SOI (or APP0) and APP1, to put APP1 at any position.
    TExifBuilder& Filler(std::size_t bytes) { filler_ = bytes; return *this; }
    // A byte-order mark other than the one that the byte order implies.
    TExifBuilder& Mark(const std::string& twoBytes) { mark_ = twoBytes; return *this; }
    // IFD0 placed at this offset from the TIFF base (8 or more), zero bytes before it.
    TExifBuilder& Ifd0At(std::uint32_t offset) { ifd0At_ = offset; return *this; }
    // The IFD0 offset field written as given, IFD0 itself staying at 8.
    TExifBuilder& Ifd0OffsetField(std::uint32_t value) { ifd0OffsetField_ = value; return *this; }
    // The stored entry counts, instead of the number of entries.
    TExifBuilder& Ifd0Count(std::uint16_t count) { ifd0Count_ = count; return *this; }
    TExifBuilder& ExifCount(std::uint16_t count) { exifCount_ = count; return *this; }
    // The value of the Exif pointer entry (0x8769) as given, instead of the real offset.
    TExifBuilder& ExifPointer(std::uint32_t value) { exifPointer_ = value; return *this; }
    // Bytes after the APP1 segment (the end-of-image marker by default).
    TExifBuilder& Tail(std::vector<std::uint8_t> bytes) { tail_ = std::move(bytes); return *this; }
    // clang-format on

    // An entry with its 4-byte value field given as a number in the file's byte order.
    TExifBuilder& Raw(TDir dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t field) {
        Entries(dir).push_back({tag, type, count, Bytes32(field), std::nullopt});
        return *this;
    }
    // A SHORT (or BYTE) value, left-justified in the value field as TIFF stores it.
    TExifBuilder& Short(TDir dir, std::uint16_t tag, std::uint16_t value, std::uint16_t type = kShort) {
        std::vector<std::uint8_t> field = Bytes16(value);
        field.resize(4, 0);
        Entries(dir).push_back({tag, type, 1, field, std::nullopt});
        return *this;
    }
    TExifBuilder& Long(TDir dir, std::uint16_t tag, std::uint32_t value) { return Raw(dir, tag, kLong, 1, value); }
    // A value stored in the data area; the entry holds its offset.
    TExifBuilder& Data(TDir dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                       const std::vector<std::uint8_t>& bytes) {
        Entries(dir).push_back({tag, type, count, {}, bytes});
        return *this;
    }
    // An ASCII text with its closing NUL; Count is the stored length unless given.
    TExifBuilder& Text(TDir dir, std::uint16_t tag, const std::string& text,
                       std::optional<std::uint32_t> count = std::nullopt) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return Data(dir, tag, kAscii, count.value_or(static_cast<std::uint32_t>(bytes.size())), bytes);
    }
    TExifBuilder& Rational(TDir dir, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
        std::vector<std::uint8_t> bytes = Bytes32(numerator);
        const std::vector<std::uint8_t> d = Bytes32(denominator);
        bytes.insert(bytes.end(), d.begin(), d.end());
        return Data(dir, tag, kRational, 1, bytes);
    }

    // Position of the APP1 marker and of the TIFF header in the built file.
    std::size_t App1Position() const { return 2 + (app0Length_ ? 2u + *app0Length_ : 0u) + filler_; }
    std::size_t TiffBase() const { return App1Position() + 10; }

    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> tiff(8, 0);
        tiff[0] = static_cast<std::uint8_t>(mark_.at(0));
        tiff[1] = static_cast<std::uint8_t>(mark_.at(1));
        Put(tiff, 2, Bytes16(42));
        const std::uint32_t ifd0At = ifd0At_.value_or(8);
        Put(tiff, 4, Bytes32(ifd0OffsetField_.value_or(ifd0At)));
        tiff.resize(ifd0At, 0);

        const bool hasExif = !exif_.empty() || exifCount_ || exifPointer_;
        std::vector<TEntry> ifd0 = ifd0_;
        if (hasExif) ifd0.push_back({0x8769, kLong, 1, {}, std::nullopt, true});
        const std::size_t ifd0Size = 2 + 12 * ifd0.size() + 4;
        const std::size_t exifAt = ifd0At + ifd0Size;
        const std::size_t exifSize = hasExif ? 2 + 12 * exif_.size() + 4 : 0;
        std::size_t dataAt = exifAt + exifSize;

        std::vector<std::uint8_t> data;
        auto writeDirectory = [&](std::vector<TEntry> entries, std::optional<std::uint16_t> count) {
            Append(tiff, Bytes16(count.value_or(static_cast<std::uint16_t>(entries.size()))));
            for (TEntry& e : entries) {
                Append(tiff, Bytes16(e.tag));
                Append(tiff, Bytes16(e.type));
                Append(tiff, Bytes32(e.count));
                if (e.exifPointer) e.field = Bytes32(exifPointer_.value_or(static_cast<std::uint32_t>(exifAt)));
                if (e.data) {
                    e.field = Bytes32(static_cast<std::uint32_t>(dataAt + data.size()));
                    Append(data, *e.data);
                    if (data.size() % 2) data.push_back(0);  // TIFF keeps values on even offsets
                }
                Append(tiff, e.field);
            }
            Append(tiff, Bytes32(0));  // no next directory
        };
        writeDirectory(ifd0, ifd0Count_);
        if (hasExif) writeDirectory(exif_, exifCount_);
        Append(tiff, data);

        std::vector<std::uint8_t> file = {0xFF, 0xD8};
        if (app0Length_) {
            Append(file, {0xFF, 0xE0, static_cast<std::uint8_t>(*app0Length_ >> 8),
                          static_cast<std::uint8_t>(*app0Length_ & 0xFF)});
            std::vector<std::uint8_t> body(*app0Length_ >= 2 ? *app0Length_ - 2u : 0u, 0);
            const char jfif[] = "JFIF";
            for (std::size_t i = 0; i < body.size() && i < sizeof jfif; ++i)
                body[i] = static_cast<std::uint8_t>(jfif[i]);
            Append(file, body);
        }
        file.resize(file.size() + filler_, 0);
        const std::size_t length = std::min<std::size_t>(0xFFFF, 2 + 6 + tiff.size());
        Append(file, {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF), 'E',
                      'x', 'i', 'f', 0, 0});
        Append(file, tiff);
        Append(file, tail_);
        return file;
    }

    // The 16- and 32-bit numbers in this file's byte order.
    std::vector<std::uint8_t> Bytes16(std::uint16_t v) const {
        return bigEndian_ ? std::vector<std::uint8_t>{std::uint8_t(v >> 8), std::uint8_t(v)}
                          : std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8)};
    }
    std::vector<std::uint8_t> Bytes32(std::uint32_t v) const {
        std::vector<std::uint8_t> b = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16),
                                       std::uint8_t(v >> 24)};
        if (bigEndian_) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
        return b;
    }

private:
    struct TEntry {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::vector<std::uint8_t> field;                // the 4-byte value field
        std::optional<std::vector<std::uint8_t>> data;  // a value kept in the data area
        bool exifPointer = false;                       // the pointer to the Exif sub-directory
    };

    std::vector<TEntry>& Entries(TDir dir) { return dir == TDir::Ifd0 ? ifd0_ : exif_; }
    static void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
        to.insert(to.end(), bytes.begin(), bytes.end());
    }
    static void Put(std::vector<std::uint8_t>& to, std::size_t at, const std::vector<std::uint8_t>& bytes) {
        std::copy(bytes.begin(), bytes.end(), to.begin() + static_cast<std::ptrdiff_t>(at));
    }

    bool bigEndian_;
    std::string mark_;
    std::optional<std::uint16_t> app0Length_;
    std::size_t filler_ = 0;
    std::optional<std::uint32_t> ifd0At_;
    std::optional<std::uint32_t> ifd0OffsetField_;
    std::optional<std::uint16_t> ifd0Count_;
    std::optional<std::uint16_t> exifCount_;
    std::optional<std::uint32_t> exifPointer_;
    std::vector<std::uint8_t> tail_ = {0xFF, 0xD9};
    std::vector<TEntry> ifd0_;
    std::vector<TEntry> exif_;
};

// A file with the given bytes in a fresh temporary folder, removed afterwards.
class TFixtureFile {
public:
    explicit TFixtureFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "photo.jpg")
        : path_(dir_.File(name)) {
        WriteWholeFile(path_, bytes);
    }
    const std::string& Path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

// Writes the bytes to a file in a fresh temporary folder and reads it with a new TExif.
// Errors of ReadFromFile leave this function.
inline TExif ReadExifBytes(const std::vector<std::uint8_t>& bytes) {
    TFixtureFile file(bytes);
    TExif exif;
    exif.ReadFromFile(file.Path());
    return exif;
}

}  // namespace galerie::test
