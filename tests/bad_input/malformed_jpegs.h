// The folder of malformed JPEG files, made in code, each with what the program must make
// of it: a picture, or the error it reports.
#pragma once

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "fuzz/jpeg_samples.h"

namespace galerie::test {

struct TMalformedJpeg {
    std::string name;
    samples::TBytes bytes;
    // The message of the run's error (before the error box's full stop); nothing when the
    // file decodes into a picture.
    std::optional<std::string> error;
    // The EXIF reader's I/O error, when it has one for this file.
    std::optional<std::string> exifError;
    // The file's EXIF orientation turns the picture by a quarter.
    bool turned = false;
};

// Test output names the file rather than dumping the record's bytes.
inline void PrintTo(const TMalformedJpeg& c, std::ostream* os) { *os << c.name; }

// A test name from the file name: letters and digits, "_" for the rest.
inline std::string TestName(const TMalformedJpeg& c) {
    std::string name;
    for (char ch : c.name.substr(0, c.name.rfind('.'))) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

inline std::string JpegError(int code) { return "JPEG error #" + std::to_string(code); }

inline std::vector<TMalformedJpeg> MalformedJpegs() {
    using namespace samples;
    const TBytes good = Encode({.width = 40, .height = 30});
    const TBytes progressive = Encode({.width = 40, .height = 30, .progressive = true});
    const TSegment firstScan = FindSegment(progressive, 0xDA);
    const TSegment lastScan = LastSegment(progressive, 0xDA);
    const std::string readBeyondEnd = "Read beyond end of file";
    const std::string invalidSeek = "Invalid seek position";
    return {
        // 0 bytes: the library's "empty input" code.
        {"empty.jpg", {}, JpegError(JERR_INPUT_EMPTY), readBeyondEnd},
        // 2 bytes that are not a start-of-image marker (a bitmap's "BM").
        {"two-bytes.jpg", {'B', 'M'}, JpegError(JERR_NO_SOI), std::nullopt},
        // The start-of-image marker and nothing after it.
        {"only-soi.jpg", {0xFF, 0xD8}, JpegError(JERR_NO_IMAGE), readBeyondEnd},
        // Cut inside the frame header: the end-of-image marker that the library puts in
        // place of the missing bytes does not fit the segment's length.
        {"cut-in-header.jpg", Truncated(good, FrameSegment(good).offset + 6), JpegError(JERR_BAD_LENGTH), std::nullopt},
        // A progressive file cut a few bytes into its first scan: the library fills the rest.
        {"cut-in-first-scan.jpg", Truncated(progressive, firstScan.offset + firstScan.size / 2), std::nullopt,
         std::nullopt},
        // A progressive file cut inside its last scan.
        {"cut-in-last-scan.jpg", Truncated(progressive, lastScan.offset + lastScan.size - 3), std::nullopt,
         std::nullopt},
        // A progressive file whose last scan comes 1500 times: stopped after the 1000th
        // scan, before the decoder walks the picture's coefficients once per scan.
        {"too-many-scans.jpg", WithLastScanRepeated(progressive, 1500), "JPEG file has too many scans", std::nullopt},
        // The first Huffman table claims more codes than any table holds.
        {"broken-huffman-table.jpg", WithBrokenHuffmanTable(good), JpegError(JERR_BAD_HUFF_TABLE), std::nullopt},
        // A frame of height 0.
        {"height-0.jpg", WithFrameSize(good, 40, 0), JpegError(JERR_EMPTY_IMAGE), std::nullopt},
        // 65535 x 65535 pixels declared in a file of a few hundred bytes: over the library's
        // own largest side (65500).
        {"65535x65535.jpg", WithFrameSize(good, 65535, 65535), JpegError(JERR_IMAGE_TOO_BIG), std::nullopt},
        // 65500 x 65500, the library's largest: the program's pixel limit refuses it before
        // any pixel buffer exists.
        {"65500x65500.jpg", WithFrameSize(good, 65500, 65500), "Image too large (65500 x 65500 pixels)", std::nullopt},
        // 12 bits per sample, which an 8-bit library cannot decode.
        {"12-bit.jpg", WithFramePrecision(good, 12), JpegError(JERR_BAD_PRECISION), std::nullopt},
        // Arithmetic coding instead of Huffman coding: the library decodes it.
        {"arithmetic.jpg", Encode({.width = 40, .height = 30, .arithmetic = true}), std::nullopt, std::nullopt},
        // Four components, CMYK with an Adobe marker: no conversion to 24-bit colour.
        {"cmyk.jpg", Encode({.width = 40, .height = 30, .components = 4}), JpegError(JERR_CONVERSION_NOTIMPL),
         std::nullopt},
        // A lossless frame (SOF3), which the library does not implement.
        {"lossless.jpg", WithFrameMarker(good, 0xC3), JpegError(JERR_SOF_UNSUPPORTED), std::nullopt},
        // EXIF whose offsets point past the end of the file: the texts read as empty, the
        // Exif sub-directory's entry count cannot be read.
        {"exif-offsets-past-end.jpg", WithSegmentAfterSoi(good, 0xE1, ExifOffsetsPastTheEnd()), readBeyondEnd,
         readBeyondEnd},
        // EXIF with a value offset that wraps to a position before the start of the file.
        {"exif-offset-negative.jpg", WithSegmentAfterSoi(good, 0xE1, ExifOffsetNegative()), invalidSeek, invalidSeek},
        // EXIF whose IFD0 lies past the end of the file.
        {"exif-directory-past-end.jpg", WithSegmentAfterSoi(good, 0xE1, ExifDirectoryPastTheEnd()), readBeyondEnd,
         readBeyondEnd},
        // EXIF entry and text counts of 0xFFFF and 0xFFFFFFFF.
        {"exif-huge-counts.jpg", WithSegmentAfterSoi(good, 0xE1, ExifHugeCounts()), std::nullopt, std::nullopt},
        // EXIF whose sub-directory offset and next-directory link point back at IFD0.
        {"exif-offset-loop.jpg", WithSegmentAfterSoi(good, 0xE1, ExifOffsetLoop()), std::nullopt, std::nullopt, true},
        // An APP1 segment of length 2, no payload: without the Exif identifier it holds no
        // EXIF record, and the picture after it decodes.
        {"app1-length-2.jpg", WithApp1Length(good, 2), std::nullopt, std::nullopt},
    };
}

}  // namespace galerie::test
