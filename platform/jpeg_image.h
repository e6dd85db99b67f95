// The JPEG image class: holds a file's compressed data, decodes it into a bitmap,
// takes a bitmap and encodes it. Built on libjpeg (interface 62). A source photograph
// may also be a HEIF file (HEIC, AVIF), recognised by its bytes: it is then decoded
// through platform/heif_image.h instead, into the same bitmaps and rows, and encoded as
// a sequential JPEG.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rgb_bitmap.h"
#include "platform/srgb_conversion.h"

namespace galerie {

class TJPEGImage {
public:
    // Largest photograph decoded; see jpeg_image.cpp for why.
    static constexpr std::int64_t kDefaultMaxPixels = 400'000'000;
    // Largest number of scans accepted in a progressive file; see jpeg_image.cpp.
    static constexpr long kDefaultMaxScans = 1000;

    // Reads the whole file and its header (width, height, progressive or not).
    // "Cannot open file ..." when unreadable, "JPEG error #%d" when not a JPEG
    // ("HEIF error #%d.%d" when a HEIF file's boxes cannot be read).
    void LoadFromFile(const std::string& path);
    // As LoadFromFile, from bytes already in memory.
    void LoadFromBytes(std::vector<std::uint8_t> bytes);

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    // The compressed bytes loaded last (empty once taken or replaced by a bitmap).
    const std::vector<std::uint8_t>& CompressedData() const { return data_; }
    // Hands the compressed bytes over; the object keeps its header values and can still
    // take a bitmap and encode it, but no longer decode.
    std::vector<std::uint8_t> TakeCompressedData() { return std::move(data_); }
    // True when the loaded file has more than one scan; the encoder follows it.
    bool ProgressiveEncoding() const { return progressive_; }

    // Decodes the loaded data at full size with the floating-point inverse DCT into a
    // 24-bit bitmap; greyscale gives equal channels. Warnings are ignored, so a file cut
    // short decodes with its missing end filled in.
    void DecodeTo(TRgbBitmap& bitmap) const;
    // The same decode, handing the rows over in blocks instead of filling a bitmap:
    // rows[0 .. rowsAtOnce - 1] are buffers of Width() pixels, 3 bytes each; after each
    // block, take(count) is called with the first count buffers filled, top to bottom.
    // The same pixels and the same errors as DecodeTo; only for loaded data.
    void DecodeRows(std::uint8_t* const* rows, int rowsAtOnce, const std::function<void(int)>& take) const;

    // Takes the bitmap's pixels for encoding; the compressed data held so far is dropped.
    void Assign(const TRgbBitmap& bitmap);
    // The same without a copy: the pixels move in and bitmap is left empty.
    void Assign(TRgbBitmap&& bitmap);
    // Encodes the bitmap taken last: quality 90 with baseline tables, floating-point DCT,
    // progressive exactly when the loaded source was.
    std::vector<std::uint8_t> Encode() const;
    // Encodes in memory, then writes the file beside the target and renames it into place,
    // so that a failed write leaves the earlier file; errors name the target.
    void SaveToFile(const std::string& path) const;

    // Every row decoded from now on is converted to sRGB through it (null: as decoded).
    void SetRowConversion(std::shared_ptr<const TSrgbConversion> conversion) { conversion_ = std::move(conversion); }
    // An ICC profile that every encoding from now on carries (empty: none).
    void SetEmbeddedProfile(std::vector<std::uint8_t> profile) { embeddedProfile_ = std::move(profile); }

    // The pixel limit, lowered by tests and fuzzers.
    void SetMaxPixels(std::int64_t maxPixels) { maxPixels_ = maxPixels; }

private:
    void ReadHeader();

    std::vector<std::uint8_t> data_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool progressive_ = false;
    bool heif_ = false;  // the loaded bytes are a HEIF file
    TRgbBitmap bitmap_;
    bool hasBitmap_ = false;
    std::int64_t maxPixels_ = kDefaultMaxPixels;
    std::shared_ptr<const TSrgbConversion> conversion_;
    std::vector<std::uint8_t> embeddedProfile_;
};

}  // namespace galerie
