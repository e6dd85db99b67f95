// The tags that TExif decodes: one row per tag, for IFD0 and for the Exif sub-directory.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "exif/exif.h"

namespace galerie {

// How an entry's value becomes a field.
enum class TTagValue {
    Text,          // ReadText at the TIFF base plus ValueOffset, Count bytes as stored
    Numerator,     // ReadLong there: the numerator of a rational
    Decimal,       // ReadRationalText there, two decimals
    Seconds,       // ReadRationalText there as a fraction, then " seconds"
    ShutterSpeed,  // ReadRationalNumber there: the APEX time value v, written as "1/2^v seconds"
    Whole,         // ValueOffset as read by ReadEntry
    CodeByCode,    // Code := low 8 bits of ValueOffset; Text := description of that code
    CodeByValue,   // Code := low 8 bits of ValueOffset; Text := description of the whole ValueOffset
    Iso,           // ISOSpeedRatings := low 16 bits of ValueOffset
    ExifPointer,   // ExifIfdOffset := ValueOffset
};

struct TTagRule {
    std::uint16_t Tag;
    TTagValue Value;
    std::string TExif::*Text = nullptr;                // the text field, or a code's description field
    std::uint8_t TExif::*Code = nullptr;               // the code field of a coded value
    std::int32_t TExif::*Number = nullptr;             // the field of Numerator and Whole
    const char* (*Describe)(std::uint32_t) = nullptr;  // the description of a coded value
};

// The tag that ends a directory walk.
inline constexpr std::uint16_t kEndOfDirectoryTag = 0x0000;
// ISOSpeedRatings: a BYTE or SHORT value that ReadEntry keeps whole.
inline constexpr std::uint16_t kIsoSpeedRatingsTag = 0x8827;

std::span<const TTagRule> Ifd0Tags();
std::span<const TTagRule> ExifTags();

// The rule of a tag in a table, or nullptr when the tag is passed over.
const TTagRule* FindTagRule(std::span<const TTagRule> table, std::uint16_t tag);

}  // namespace galerie
