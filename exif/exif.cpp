#include "exif/exif.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <vector>

#include "exif/exif_number_text.h"
#include "exif/exif_tables.h"
#include "exif/exif_tags.h"
#include "platform/errors.h"
#include "platform/heif_image.h"

namespace galerie {

namespace {

constexpr std::uint16_t kStartOfImage = 0xFFD8;
constexpr std::uint16_t kApp0 = 0xFFE0;
constexpr std::uint16_t kApp1 = 0xFFE1;

// "Exif" and a NUL: bytes 4 to 8 of the 9 read at an APP1 marker, after the marker and
// the segment length. An APP1 segment without it (an XMP packet, a maker's own data)
// holds no TIFF header and is not read.
constexpr std::uint8_t kExifIdentifier[] = {'E', 'x', 'i', 'f', 0};
constexpr std::size_t kIdentifierAt = 4;

// Where the next marker stands after an APP0 segment of the usual length 16. The APP0
// length field itself is not read.
constexpr std::int64_t kMarkerAfterApp0 = 20;

// The marker scan reads at most this many 2-byte pairs (so it looks no further than
// about 2 KB into the file).
constexpr int kMaxScanPairs = 1001;

// An IFD0 entry count of 0 is read as this many entries.
constexpr std::uint32_t kIfd0EntriesWhenCountIsZero = 100;

// Longest text a value reader returns. Its position counter is 16 bits wide; a Count
// above 65535 is read no further than this either, so no count from the file sizes an
// allocation: every text is at most this long and never longer than the file.
constexpr std::uint32_t kMaxTextBytes = 65534;

// Text bytes that one ReadFromFile call may read in all. A well-formed file keeps its
// values inside one APP1 segment of at most 64 KB, and its dozen or so text tags read
// at most about 1 MB even if each filled the segment. A hostile file may list 65535
// entries per directory, each naming a 65534-byte text without a NUL: some 8 GB of reads
// for a file under 1 MB. Past this budget a text read fails like a read past the end of
// the file (the empty text), which bounds the time a file can cost.
constexpr std::int64_t kTextBytesPerFile = std::int64_t{8} << 20;

// A rational's denominator for which the fraction text is "0".
constexpr std::uint32_t kMicrosecondDenominator = 1000000;

// At or above this APEX time value the shutter-speed text is "1 seconds".
constexpr float kShutterSpeedCeiling = 65535.0f;

constexpr std::uint16_t kFieldTypeByte = 1;
constexpr std::uint16_t kFieldTypeShort = 3;

std::uint16_t Marker(const std::uint8_t* bytes) { return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]); }

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::uint32_t Swap32(std::uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

TExif::TExif() { Clear(); }

void TExif::Clear() {
    // Kept as laid out: the fields packed, not one per line.
    // clang-format off
    for (std::string* text : {&ImageDescription, &Make, &Model, &OrientationText, &Copyright, &DateTime,
                              &DateTimeOriginal, &DateTimeDigitized, &UserComment, &ExposureTime, &FNumber,
                              &ShutterSpeedValue, &ApertureValue, &MaxApertureValue, &ExposureProgramText,
                              &MeteringModeText, &LightSourceText, &FlashText, &Software, &Artist,
                              &CompressedBitsPerPixel})
        text->clear();
    // clang-format on
    Orientation = 0;
    HasExif = false;
    InHeif = false;
    ExposureProgram = 0;
    PixelXDimension = 0;
    PixelYDimension = 0;
    XResolution = 0;
    YResolution = 0;
    MeteringMode = 0;
    LightSource = 0;
    Flash = 0;
    ISOSpeedRatings = 0;
    ExifIfdOffset = 0;
}

void TExif::ReadFromFile(const std::string& fileName) {
    std::unique_ptr<TBinaryFile> file;
    try {
        file = TBinaryFile::OpenIfExists(fileName);
    } catch (...) {
        Clear();  // a file that is there but cannot be opened fails after the fields are cleared
        throw;
    }
    if (!file) return;
    Clear();
    // SourceFile is closed when this call ends, by return or by exception.
    struct TCloseOnExit {
        std::unique_ptr<TBinaryFile>& file;
        ~TCloseOnExit() { file.reset(); }
    } closeOnExit{SourceFile};
    SourceFile = std::move(file);
    textBudget_ = kTextBytesPerFile;

    if (IsHeifFile()) {
        if (!OpenHeifRecord(fileName)) return;
    } else if (!FindApp1()) {
        return;
    }
    ReadTiffHeaderAndIfd0();
    if (ExifIfdOffset != 0) WalkExifIfd();
}

// Looks at the file's head and puts the file back at its start; a JPEG starts with its
// own marker, never with an ftyp box, so its reading is not changed by the look.
bool TExif::IsHeifFile() {
    std::uint8_t head[kHeifRecognitionBytes];
    const std::size_t got = SourceFile->Read(head, sizeof head);
    SourceFile->Seek(0);
    return IsHeifPhotograph(std::span<const std::uint8_t>(head, got));
}

// A HEIF file's EXIF record is an item that libheif hands over whole. It is then read
// from memory as a JPEG's is from the file, with one byte before the TIFF header standing
// for the last byte of the APP1 identifier.
bool TExif::OpenHeifRecord(const std::string& fileName) {
    std::vector<std::uint8_t> record = HeifExifRecord(ReadWholeFile(fileName));
    if (record.empty()) return false;
    record.insert(record.begin(), 0);
    SourceFile = TBinaryFile::FromBytes(std::move(record));
    HasExif = true;
    InHeif = true;
    tiffBase_ = 1;
    return true;
}

// Looks for the APP1 marker where a JPEG file normally has it: right after the
// start-of-image marker, after an APP0 segment of length 16, or by a scan of 2-byte
// pairs from there on, which finds a marker only at an odd position. The first APP1
// found decides: when it is not an Exif segment the file has no EXIF record. On success
// the file stands at the TIFF base minus 1 and HasExif is set.
bool TExif::FindApp1() {
    TBinaryFile& file = *SourceFile;
    std::uint8_t signature[2];
    file.ReadBuffer(signature, sizeof signature);
    if (Marker(signature) != kStartOfImage) return false;

    // The marker, the segment length and 5 of the 6 identifier bytes.
    std::uint8_t head[9];
    file.ReadBuffer(head, sizeof head);
    if (Marker(head) == kApp0) {
        file.Seek(kMarkerAfterApp0);
        file.ReadBuffer(head, sizeof head);
    }
    if (Marker(head) != kApp1) {
        bool found = false;
        std::uint8_t pair[2];
        for (int pairs = 0; pairs < kMaxScanPairs && file.Position() < file.Size(); ++pairs) {
            // A pair cut short by the end of the file ends the scan like the end itself.
            if (file.Read(pair, sizeof pair) < sizeof pair) break;
            if (Marker(pair) == kApp1) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        file.Seek(file.Position() - 2);
        file.ReadBuffer(head, sizeof head);
    }
    if (!std::equal(std::begin(kExifIdentifier), std::end(kExifIdentifier), head + kIdentifierAt)) return false;
    HasExif = true;
    tiffBase_ = static_cast<std::int32_t>(file.Position() + 1);
    return true;
}

void TExif::ReadTiffHeaderAndIfd0() {
    TBinaryFile& file = *SourceFile;
    // The last identifier byte, the byte-order mark, 42, the IFD0 offset and the two
    // bytes at the TIFF base plus 8 (IFD0's entry count when IFD0 follows the header).
    std::uint8_t header[11];
    file.ReadBuffer(header, sizeof header);
    BigEndian = header[1] == 'M' && header[2] == 'M';
    const std::uint32_t ifd0Offset = FileOrder32(header + 5);

    std::uint32_t count = 0;
    if (ifd0Offset == 8) {
        count = FileOrder16(header + 9);  // the entries follow right here, at the TIFF base plus 10
    } else {
        file.Seek(ValuePosition(ifd0Offset));
        count = ReadCount();
    }
    if (count == 0) count = kIfd0EntriesWhenCountIsZero;
    WalkEntries(count, false);
}

void TExif::WalkExifIfd() {
    SourceFile->Seek(ValuePosition(ExifIfdOffset));
    const std::uint32_t count = ReadCount();
    if (count != 0) WalkEntries(count, true);
}

// At most 65535 entries of 12 bytes, each with at most one value read: the walk ends.
void TExif::WalkEntries(std::uint32_t count, bool exifDirectory) {
    const std::span<const TTagRule> table = exifDirectory ? ExifTags() : Ifd0Tags();
    for (std::uint32_t i = 0; i < count; ++i) {
        TIfdEntry entry;
        ReadEntry(entry);
        if (entry.Tag == kEndOfDirectoryTag) return;
        if (const TTagRule* rule = FindTagRule(table, entry.Tag)) ApplyTagRule(*rule, entry);
    }
}

void TExif::ApplyTagRule(const TTagRule& rule, const TIfdEntry& entry) {
    const std::int32_t position = ValuePosition(entry.ValueOffset);
    switch (rule.Value) {
        case TTagValue::Text: ReadText(position, entry.Count, this->*rule.Text); break;
        case TTagValue::Numerator: this->*rule.Number = ReadLong(position); break;
        case TTagValue::Decimal: ReadRationalText(position, true, this->*rule.Text); break;
        case TTagValue::Seconds: {
            std::string fraction;
            ReadRationalText(position, false, fraction);
            this->*rule.Text = fraction + " seconds";
            break;
        }
        case TTagValue::ShutterSpeed: ReadShutterSpeedText(position, this->*rule.Text); break;
        case TTagValue::Whole: this->*rule.Number = static_cast<std::int32_t>(entry.ValueOffset); break;
        case TTagValue::CodeByCode:
            this->*rule.Code = static_cast<std::uint8_t>(entry.ValueOffset);
            this->*rule.Text = rule.Describe(this->*rule.Code);
            break;
        case TTagValue::CodeByValue:
            this->*rule.Code = static_cast<std::uint8_t>(entry.ValueOffset);
            this->*rule.Text = rule.Describe(entry.ValueOffset);
            break;
        case TTagValue::Iso: ISOSpeedRatings = static_cast<std::uint16_t>(entry.ValueOffset); break;
        case TTagValue::ExifPointer: ExifIfdOffset = entry.ValueOffset; break;
    }
}

// File positions are 32-bit signed numbers: the sum wraps, and a negative result makes
// the seek to it fail.
std::int32_t TExif::ValuePosition(std::uint32_t valueOffset) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(tiffBase_) + valueOffset);
}

std::uint16_t TExif::ReadCount() {
    std::uint8_t bytes[2];
    SourceFile->ReadBuffer(bytes, sizeof bytes);
    return FileOrder16(bytes);
}

std::uint16_t TExif::FileOrder16(const std::uint8_t* bytes) const {
    return BigEndian ? static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1])
                     : static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t TExif::FileOrder32(const std::uint8_t* bytes) const {
    const std::uint32_t little = std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) |
                                 (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return BigEndian ? Swap32(little) : little;
}

void TExif::ReadEntry(TIfdEntry& entry) {
    std::uint8_t bytes[12];
    SourceFile->ReadBuffer(bytes, sizeof bytes);
    entry.Tag = FileOrder16(bytes);
    entry.FieldType = FileOrder16(bytes + 2);
    entry.Count = FileOrder32(bytes + 4);
    if (entry.FieldType == kFieldTypeByte || entry.FieldType == kFieldTypeShort) {
        // Codes stored as BYTE or SHORT become numbers from 0 to 255 in either byte order;
        // ISOSpeedRatings keeps its whole 16 bits.
        const std::uint16_t first16 = FileOrder16(bytes + 8);
        entry.ValueOffset = entry.Tag == kIsoSpeedRatingsTag ? first16 : (first16 & 0xFFu);
    } else {
        entry.ValueOffset = FileOrder32(bytes + 8);
    }
}

std::size_t TExif::ReadAt(std::int32_t position, void* buffer, std::size_t count) {
    TBinaryFile& file = *SourceFile;
    const std::int64_t resume = file.Position();
    file.Seek(position);
    const std::size_t got = file.Read(buffer, count);
    file.Seek(resume);
    return got;
}

bool TExif::ReadRational(std::int32_t position, std::uint32_t& numerator, std::uint32_t& denominator) {
    std::uint8_t bytes[8];
    if (ReadAt(position, bytes, sizeof bytes) != sizeof bytes) return false;
    numerator = FileOrder32(bytes);
    denominator = FileOrder32(bytes + 4);
    return true;
}

void TExif::ReadText(std::int32_t position, std::uint32_t count, std::string& text) {
    // Up to a NUL or Count - 1 bytes, at least one byte; read in one piece, never more
    // than the file holds past the position or the budget allows.
    const std::uint32_t wanted = count == 0 ? 0 : std::max<std::uint32_t>(1, std::min(count - 1, kMaxTextBytes));
    const std::int64_t available = std::max<std::int64_t>(0, SourceFile->Size() - position);
    std::string bytes(static_cast<std::size_t>(std::min({std::int64_t{wanted}, available, textBudget_})), '\0');
    const std::size_t got = ReadAt(position, bytes.data(), bytes.size());  // seeks even for a Count of 0
    text.clear();
    if (count == 0) return;
    textBudget_ -= static_cast<std::int64_t>(got);
    bytes.resize(got);
    if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos)
        text = bytes.substr(0, nul);
    else if (got == wanted)
        text = std::move(bytes);
    // Otherwise the file ended first: a failed read, and the text stays empty.
    while (!text.empty() && IsBlankOrControl(text.back())) text.pop_back();
}

std::int32_t TExif::ReadLong(std::int32_t position) {
    std::uint8_t bytes[4];
    return ReadAt(position, bytes, sizeof bytes) == sizeof bytes ? static_cast<std::int32_t>(FileOrder32(bytes)) : 0;
}

void TExif::ReadRationalText(std::int32_t position, bool asNumber, std::string& text) {
    std::uint32_t numerator = 0, denominator = 0;
    const bool read = ReadRational(position, numerator, denominator);
    text.clear();
    if (!read) return;
    if (asNumber) {
        // A zero denominator is a failed division: the empty text.
        if (denominator != 0) {
            text = FormatFixedRounded(static_cast<long double>(numerator) / denominator, 2);
            if (text.back() == '0') text.pop_back();  // one trailing "0" only: 4/1 is 4.0
        }
    } else if (denominator == kMicrosecondDenominator) {
        text = "0";
    } else {
        text = std::to_string(numerator) + "/" + std::to_string(denominator);
    }
}

float TExif::ReadRationalNumber(std::int32_t position) {
    std::uint32_t numerator = 0, denominator = 0;
    if (!ReadRational(position, numerator, denominator) || denominator == 0) return 0.0f;
    return static_cast<float>(static_cast<long double>(numerator) / denominator);
}

// The APEX time value v gives the exposure 1/2^v seconds.
void TExif::ReadShutterSpeedText(std::int32_t position, std::string& text) {
    const float v = ReadRationalNumber(position);
    if (v >= kShutterSpeedCeiling) {
        text = "1 seconds";
        return;
    }
    const long double power = std::pow(2.0L, static_cast<long double>(v));
    // 2^v beyond the extended range (v of 16384 and more) cannot be written.
    if (!std::isfinite(power)) {
        text.clear();
        return;
    }
    text = "1/" + FormatFixedRounded(power, 0) + " seconds";
}

}  // namespace galerie
