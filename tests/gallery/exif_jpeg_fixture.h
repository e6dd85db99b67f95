// JPEG files with a small EXIF block made in code: a big-endian TIFF header and an IFD0
// holding an Orientation code and/or a DateTime text, in an APP1 segment right after the
// start-of-image marker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "platform/files.h"
#include "platform/rgb_bitmap.h"

namespace galerie::test {

struct ExifFields {
    std::optional<std::uint16_t> orientation;
    std::optional<std::string> dateTime;  // stored with its NUL

    static ExifFields Orientation(std::uint16_t code) {
        ExifFields f;
        f.orientation = code;
        return f;
    }
    static ExifFields DateTime(std::string text) {
        ExifFields f;
        f.dateTime = std::move(text);
        return f;
    }
};

inline std::vector<std::uint8_t> ExifApp1(const ExifFields& fields) {
    std::vector<std::uint8_t> tiff = {'M', 'M', 0x00, 0x2A, 0, 0, 0, 8};
    // Kept as laid out: one directory entry per line.
    // clang-format off
    auto put16 = [&tiff](unsigned v) { tiff.push_back(std::uint8_t(v >> 8)); tiff.push_back(std::uint8_t(v)); };
    auto put32 = [&](std::uint32_t v) { put16(v >> 16); put16(v & 0xFFFF); };
    const unsigned entries = (fields.orientation ? 1 : 0) + (fields.dateTime ? 1 : 0);
    const std::uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
    put16(entries);
    if (fields.orientation) {  // SHORT, left-justified in the value field
        put16(0x0112); put16(3); put32(1); put16(*fields.orientation); put16(0);
    }
    if (fields.dateTime) {  // ASCII, stored after the directory
        put16(0x0132); put16(2); put32(static_cast<std::uint32_t>(fields.dateTime->size() + 1)); put32(dataOffset);
    }
    // clang-format on
    put32(0);  // no next directory
    if (fields.dateTime) {
        tiff.insert(tiff.end(), fields.dateTime->begin(), fields.dateTime->end());
        tiff.push_back(0);
    }
    std::vector<std::uint8_t> app1 = {0xFF, 0xE1};
    const std::size_t length = 2 + 6 + tiff.size();
    app1.push_back(std::uint8_t(length >> 8));
    app1.push_back(std::uint8_t(length));
    for (char c : std::string("Exif\0\0", 6)) app1.push_back(static_cast<std::uint8_t>(c));
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    return app1;
}

// The bitmap encoded as a baseline JPEG, with the EXIF block inserted after SOI.
inline std::vector<std::uint8_t> JpegWithExif(const TRgbBitmap& bitmap, const ExifFields& fields) {
    std::vector<std::uint8_t> jpeg = EncodeBaseline(bitmap);
    const std::vector<std::uint8_t> app1 = ExifApp1(fields);
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

inline void WriteJpegWithExif(const std::string& path, const TRgbBitmap& bitmap, const ExifFields& fields) {
    WriteWholeFile(path, JpegWithExif(bitmap, fields));
}

}  // namespace galerie::test
