// One input of jpeg_fuzz: the bytes as a JPEG file, loaded and decoded with the pixel limit
// lowered to 1 megapixel so that each input decodes quickly: a few hundred bytes can declare
// any size up to the limit, and the decoder fills in every missing row. Small pictures are
// encoded again and the result loaded back.
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "platform/errors.h"
#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie::fuzz {

namespace {

constexpr std::int64_t kFuzzMaxPixels = 1'000'000;
// Larger pictures are not encoded again: it would only slow the search down.
constexpr std::int64_t kReencodeMaxPixels = 65'536;

}  // namespace

std::string CheckJpegInput(const std::uint8_t* data, std::size_t size) {
    TJPEGImage jpeg;
    jpeg.SetMaxPixels(kFuzzMaxPixels);
    try {
        jpeg.LoadFromBytes(std::vector<std::uint8_t>(data, data + size));
    } catch (const Exception&) {
        return {};  // not a JPEG, a fatal codec error, or over the limit
    }
    if (std::int64_t{jpeg.Width()} * jpeg.Height() > kFuzzMaxPixels)
        return "a header over the pixel limit was accepted";
    if (jpeg.Width() < 1 || jpeg.Height() < 1) return "a header without pixels was accepted";

    TRgbBitmap bitmap;
    try {
        jpeg.DecodeTo(bitmap);
    } catch (const Exception&) {
        return {};
    }
    if (bitmap.Width() != jpeg.Width() || bitmap.Height() != jpeg.Height())
        return "the decoded bitmap's size differs from the header's";

    if (std::int64_t{bitmap.Width()} * bitmap.Height() <= kReencodeMaxPixels) {
        const bool progressive = jpeg.ProgressiveEncoding();
        jpeg.Assign(bitmap);
        TJPEGImage again;
        again.LoadFromBytes(jpeg.Encode());
        if (again.Width() != bitmap.Width() || again.Height() != bitmap.Height())
            return "the encoded picture's size differs from the bitmap's";
        if (again.ProgressiveEncoding() != progressive)
            return "the encoder did not follow the source's progressive mode";
    }
    return {};
}

}  // namespace galerie::fuzz
