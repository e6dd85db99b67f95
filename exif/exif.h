// TExif: the decoded EXIF values of one JPEG file (IFD0 and the Exif sub-directory).
// Texts are the file's bytes as stored, with no character-set conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files.h"

namespace galerie {

// The 32-bit value with its four bytes in reverse order.
std::uint32_t Swap32(std::uint32_t value);

// One 12-byte directory entry, in host byte order once read (see TExif::ReadEntry).
struct TIfdEntry {
    std::uint16_t Tag = 0;
    std::uint16_t FieldType = 0;
    std::uint32_t Count = 0;
    std::uint32_t ValueOffset = 0;
};

struct TTagRule;  // one row of the tag tables, exif_tags.h

class TExif {
public:
    std::string ImageDescription;
    std::string Make;
    std::string Model;
    std::uint8_t Orientation = 0;  // the code as stored, 0 when absent
    std::string OrientationText;
    std::string Copyright;
    bool HasExif = false;  // an Exif APP1 segment was found
    // The record came from a HEIF file's Exif item. Such a file turns and mirrors its
    // image by its own boxes, so the Orientation here only describes it.
    bool InHeif = false;
    std::string DateTime;  // "YYYY:MM:DD HH:MM:SS" in a well-formed file
    std::string DateTimeOriginal;
    std::string DateTimeDigitized;
    std::string UserComment;
    std::string ExposureTime;
    std::string FNumber;
    std::string ShutterSpeedValue;
    std::string ApertureValue;
    std::string MaxApertureValue;
    std::uint8_t ExposureProgram = 0;
    std::string ExposureProgramText;
    std::int32_t PixelXDimension = 0;
    std::int32_t PixelYDimension = 0;
    std::int32_t XResolution = 0;  // numerator of the stored rational
    std::int32_t YResolution = 0;  // numerator of the stored rational
    std::uint8_t MeteringMode = 0;
    std::string MeteringModeText;
    std::uint8_t LightSource = 0;
    std::string LightSourceText;
    std::uint8_t Flash = 0;
    std::string FlashText;
    std::uint16_t ISOSpeedRatings = 0;
    std::string Software;
    std::string Artist;
    std::string CompressedBitsPerPixel;
    std::unique_ptr<TBinaryFile> SourceFile;  // open only while ReadFromFile runs
    std::uint32_t ExifIfdOffset = 0;          // from the TIFF base; 0 means none
    bool BigEndian = false;                   // the TIFF byte-order mark is "MM"

    // Every field cleared.
    TExif();

    // Every text empty, every number and code 0, HasExif and InHeif false, ExifIfdOffset 0.
    // BigEndian and SourceFile are left alone.
    void Clear();

    // Fills the fields from the file, a JPEG or a HEIF file (whose EXIF record libheif
    // hands over). A path that names no file changes nothing.
    // A file that cannot be opened throws EFOpenError; a structural short read or a
    // negative seek throws EInOutError, and fields filled before it keep their values.
    // The file is closed on every path.
    void ReadFromFile(const std::string& fileName);

private:
    // File position of the first byte of the TIFF header; offsets count from it.
    std::int32_t tiffBase_ = 0;
    // Bytes the text reader may still read in this ReadFromFile call (see exif.cpp).
    std::int64_t textBudget_ = 0;

    bool IsHeifFile();
    bool OpenHeifRecord(const std::string& fileName);
    bool FindApp1();
    void ReadTiffHeaderAndIfd0();
    void WalkExifIfd();
    void WalkEntries(std::uint32_t count, bool exifDirectory);
    void ApplyTagRule(const TTagRule& rule, const TIfdEntry& entry);
    std::int32_t ValuePosition(std::uint32_t valueOffset) const;
    std::uint16_t ReadCount();
    std::uint16_t FileOrder16(const std::uint8_t* bytes) const;
    std::uint32_t FileOrder32(const std::uint8_t* bytes) const;

    // Reads the next 12 bytes of SourceFile as an entry; a short read throws.
    void ReadEntry(TIfdEntry& entry);
    // Up to count bytes at position, the file put back where it was afterwards; a negative
    // position throws the seek error before anything is read.
    std::size_t ReadAt(std::int32_t position, void* buffer, std::size_t count);
    // The numerator and denominator at position; false when the file ends first.
    bool ReadRational(std::int32_t position, std::uint32_t& numerator, std::uint32_t& denominator);
    // The value readers take an absolute file position and leave the file position as
    // they found it. Their own short reads and arithmetic faults give the empty text
    // or 0; a negative position throws EInOutError.
    void ReadText(std::int32_t position, std::uint32_t count, std::string& text);
    std::int32_t ReadLong(std::int32_t position);
    void ReadRationalText(std::int32_t position, bool asNumber, std::string& text);
    float ReadRationalNumber(std::int32_t position);
    void ReadShutterSpeedText(std::int32_t position, std::string& text);
};

}  // namespace galerie
