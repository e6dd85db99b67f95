// Photographs in a HEIF container (HEIC from phones, AVIF): recognised by the brands of
// their ftyp box, whatever the file is called, and decoded through libheif into the same
// 24-bit bitmaps a JPEG gives. Only the primary image is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/nclx_profile.h"
#include "platform/rgb_bitmap.h"
#include "platform/srgb_conversion.h"

namespace galerie {

// Leading bytes of a file that IsHeifPhotograph needs to see every brand of an ftyp box
// of usual length; a longer box is judged by the brands within these bytes.
inline constexpr std::size_t kHeifRecognitionBytes = 256;

// True when the bytes start with an ftyp box whose major brand or one of whose compatible
// brands names a HEIF still image (heic, heix, mif1, avif, ...).
bool IsHeifPhotograph(std::span<const std::uint8_t> head);

struct THeifSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The primary image's size as shown, its turn and mirror applied, read from the file's
// boxes without decoding. "HEIF error #code.subcode" when the file cannot be read.
THeifSize HeifPrimarySize(std::span<const std::uint8_t> bytes);

// Decodes the primary image, turned and mirrored as the file says, to 8 bits a channel
// (deeper images are reduced) and hands its rows over in blocks as TJPEGImage::DecodeRows
// does: rows[0 .. rowsAtOnce - 1] take `width` pixels each, the size HeifPrimarySize
// gave; take(count) follows each block. Each row is converted by `conversion` when one is
// given. A declared size above maxPixels is refused before anything is decoded.
void DecodeHeifRows(std::span<const std::uint8_t> bytes, std::int64_t maxPixels, const TSrgbConversion* conversion,
                    std::uint8_t* const* rows, int rowsAtOnce, const std::function<void(int)>& take);

// The same decode into a bitmap of the primary image's size.
void DecodeHeif(std::span<const std::uint8_t> bytes, std::int64_t maxPixels, const TSrgbConversion* conversion,
                TRgbBitmap& bitmap);

// The primary image's EXIF record from its TIFF header on (the item's leading offset
// skipped); empty when the file holds none or it cannot be read.
std::vector<std::uint8_t> HeifExifRecord(std::span<const std::uint8_t> bytes);

struct THeifColours {
    std::vector<std::uint8_t> icc;     // the primary image's ICC profile; empty when it has none
    std::optional<TNclxColours> nclx;  // its nclx colour description, when it has no ICC profile
};

// How the primary image describes its colours; neither when the file cannot be read.
THeifColours HeifColours(std::span<const std::uint8_t> bytes);

}  // namespace galerie
