#include "platform/heif_image.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace galerie {

namespace {

// Brands of HEIF still images and image sequences (whose primary image is a still), HEVC
// and AV1 coded, and the codec-free structural brands that such files list.
constexpr std::array<std::string_view, 14> kHeifBrands = {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm",
                                                          "hevs", "mif1", "mif2", "msf1", "avif", "avis", "avio"};

constexpr std::size_t kBoxHeader = 8;
constexpr std::size_t kBrandsStart = 16;  // after the major brand and the minor version

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

bool IsHeifBrand(const std::uint8_t* brand) {
    const std::string_view text(reinterpret_cast<const char*>(brand), 4);
    return std::find(kHeifBrands.begin(), kHeifBrands.end(), text) != kHeifBrands.end();
}

// libheif finds its codecs when it is initialised; once for the process, never undone,
// since decodes may run on several threads until the end.
void InitialiseLibheifOnce() {
    static const bool initialised = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)initialised;
}

[[noreturn]] void ThrowHeifError(const heif_error& error) {
    // libheif refuses a size beyond its own limits as an allocation it will not make,
    // before allocating anything: a damaged or hostile file, not a lack of memory.
    if (error.code == heif_error_Memory_allocation_error && error.subcode != heif_suberror_Security_limit_exceeded)
        throw EOutOfResources(kOutOfMemory);
    throw EHeifError("HEIF error #" + std::to_string(static_cast<int>(error.code)) + "." +
                     std::to_string(static_cast<int>(error.subcode)));
}

void Check(const heif_error& error) {
    if (error.code != heif_error_Ok) ThrowHeifError(error);
}

struct TContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct TImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct TOptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

struct TNclxFree {
    void operator()(heif_color_profile_nclx* nclx) const { heif_nclx_color_profile_free(nclx); }
};

// The image's nclx code points with the chromaticities libheif gives for its primaries;
// unspecified primaries are BT.709's (sRGB's). libheif refuses a description with a code
// point that H.273 reserves (and hands over what it allocated all the same): reserved
// primaries or transfer are marked -1; reserved matrix coefficients, which only the decode
// uses, leave the colours undescribed.
std::optional<TNclxColours> NclxOf(const heif_image_handle* handle) {
    if (heif_image_handle_get_color_profile_type(handle) != heif_color_profile_type_nclx) return std::nullopt;
    heif_color_profile_nclx* read = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &read);
    const std::unique_ptr<heif_color_profile_nclx, TNclxFree> nclx(read);
    TNclxColours colours;
    if (error.code != heif_error_Ok || !nclx) {
        if (error.subcode == heif_suberror_Unknown_NCLX_color_primaries)
            colours.primaries = -1;
        else if (error.subcode == heif_suberror_Unknown_NCLX_transfer_characteristics)
            colours.transfer = -1;
        else
            return std::nullopt;
        return colours;
    }
    colours.primaries = nclx->color_primaries;
    colours.transfer = nclx->transfer_characteristics;
    if (colours.primaries == heif_color_primaries_unspecified) {
        colours.red = {0.64, 0.33};
        colours.green = {0.30, 0.60};
        colours.blue = {0.15, 0.06};
        colours.white = {0.3127, 0.3290};
        return colours;
    }
    colours.red = {nclx->color_primary_red_x, nclx->color_primary_red_y};
    colours.green = {nclx->color_primary_green_x, nclx->color_primary_green_y};
    colours.blue = {nclx->color_primary_blue_x, nclx->color_primary_blue_y};
    colours.white = {nclx->color_primary_white_x, nclx->color_primary_white_y};
    return colours;
}

// A file's boxes read (not its coded pixels) and its primary image found. The bytes must
// outlive it: libheif reads them in place.
class THeifFile {
public:
    explicit THeifFile(std::span<const std::uint8_t> bytes) {
        InitialiseLibheifOnce();
        context_.reset(heif_context_alloc());
        if (!context_) throw EOutOfResources(kOutOfMemory);
        Check(heif_context_read_from_memory_without_copy(context_.get(), bytes.data(), bytes.size(), nullptr));
        heif_image_handle* handle = nullptr;
        Check(heif_context_get_primary_image_handle(context_.get(), &handle));
        primary_.reset(handle);
    }

    const heif_image_handle* Primary() const { return primary_.get(); }

    THeifSize Size() const {
        return {heif_image_handle_get_width(primary_.get()), heif_image_handle_get_height(primary_.get())};
    }

private:
    std::unique_ptr<heif_context, TContextFree> context_;
    std::unique_ptr<heif_image_handle, THandleRelease> primary_;
};

[[noreturn]] void ThrowTooLarge(std::int64_t w, std::int64_t h) {
    throw EImageTooLarge("Image too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)");
}

// A size libheif reports for no image at all, or one that disagrees with what it decoded.
[[noreturn]] void ThrowBadSize() {
    throw EHeifError("HEIF error #" + std::to_string(static_cast<int>(heif_error_Invalid_input)) + "." +
                     std::to_string(static_cast<int>(heif_suberror_Invalid_image_size)));
}

}  // namespace

bool IsHeifPhotograph(std::span<const std::uint8_t> head) {
    if (head.size() < kBrandsStart || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
    const std::uint32_t boxSize = BigEndian32(head.data());
    if (boxSize < kBrandsStart) return false;
    if (IsHeifBrand(head.data() + kBoxHeader)) return true;
    const std::size_t end = std::min<std::size_t>(boxSize, head.size());
    for (std::size_t at = kBrandsStart; at + 4 <= end; at += 4)
        if (IsHeifBrand(head.data() + at)) return true;
    return false;
}

THeifSize HeifPrimarySize(std::span<const std::uint8_t> bytes) {
    const THeifSize size = THeifFile(bytes).Size();
    if (size.width < 1 || size.height < 1) ThrowBadSize();
    return size;
}

void DecodeHeifRows(std::span<const std::uint8_t> bytes, std::int64_t maxPixels, const TSrgbConversion* conversion,
                    std::uint8_t* const* rows, int rowsAtOnce, const std::function<void(int)>& take) {
    const THeifFile file(bytes);
    const THeifSize size = file.Size();
    if (size.width < 1 || size.height < 1) ThrowBadSize();
    if (std::int64_t{size.width} * size.height > maxPixels) ThrowTooLarge(size.width, size.height);

    std::unique_ptr<heif_decoding_options, TOptionsFree> options(heif_decoding_options_alloc());
    if (!options) throw EOutOfResources(kOutOfMemory);
    options->convert_hdr_to_8bit = 1;  // ten and twelve bits become eight, as a JPEG has
    heif_image* decoded = nullptr;
    const heif_error error =
        heif_decode_image(file.Primary(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, TImageRelease> image(decoded);
    Check(error);
    int stride = 0;
    const std::uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (pixels == nullptr || heif_image_get_width(image.get(), heif_channel_interleaved) != size.width ||
        heif_image_get_height(image.get(), heif_channel_interleaved) != size.height ||
        heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) != 8)
        ThrowBadSize();

    for (std::int32_t y = 0; y < size.height;) {
        const int count = static_cast<int>(std::min<std::int32_t>(rowsAtOnce, size.height - y));
        for (int i = 0; i < count; ++i, ++y) {
            // libheif gives red, green, blue; the bitmaps hold blue, green, red.
            const std::uint8_t* in = pixels + static_cast<std::ptrdiff_t>(y) * stride;
            std::uint8_t* out = rows[i];
            for (std::int32_t x = 0; x < size.width; ++x, in += 3, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            if (conversion != nullptr) conversion->ConvertRow(rows[i], size.width);
        }
        take(count);
    }
}

void DecodeHeif(std::span<const std::uint8_t> bytes, std::int64_t maxPixels, const TSrgbConversion* conversion,
                TRgbBitmap& bitmap) {
    // The size is known before the decode; DecodeHeifRows checks the limit again.
    const THeifSize size = HeifPrimarySize(bytes);
    if (std::int64_t{size.width} * size.height > maxPixels) ThrowTooLarge(size.width, size.height);
    TRgbBitmap out(size.width, size.height, TPixelInit::Unspecified);
    constexpr int kRowsAtOnce = 16;
    std::array<std::uint8_t*, kRowsAtOnce> rows{};
    std::int32_t next = 0;
    auto point = [&] {
        for (int i = 0; i < kRowsAtOnce; ++i)
            rows[i] = out.Data() + static_cast<std::ptrdiff_t>(std::min(next + i, size.height - 1)) * out.Stride();
    };
    point();
    DecodeHeifRows(bytes, maxPixels, conversion, rows.data(), kRowsAtOnce, [&](int count) {
        next += count;
        point();
    });
    bitmap = std::move(out);
}

std::vector<std::uint8_t> HeifExifRecord(std::span<const std::uint8_t> bytes) {
    try {
        const THeifFile file(bytes);
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(file.Primary(), "Exif", &id, 1) < 1) return {};
        const std::size_t size = heif_image_handle_get_metadata_size(file.Primary(), id);
        // The item holds its data, so it is no longer than the file.
        if (size < 4 || size > bytes.size()) return {};
        std::vector<std::uint8_t> item(size);
        if (heif_image_handle_get_metadata(file.Primary(), id, item.data()).code != heif_error_Ok) return {};
        // A 4-byte count of bytes before the TIFF header (usually the "Exif\0\0" of a JPEG).
        const std::uint32_t skip = BigEndian32(item.data());
        if (skip > size - 4) return {};
        return std::vector<std::uint8_t>(item.begin() + 4 + skip, item.end());
    } catch (const EHeifError&) {
        return {};  // the decode says what is wrong with the file
    }
}

THeifColours HeifColours(std::span<const std::uint8_t> bytes) {
    THeifColours colours;
    try {
        const THeifFile file(bytes);
        // Zero when the image has no ICC profile, whether or not it has an nclx description.
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(file.Primary());
        if (size > 0 && size <= bytes.size()) {
            std::vector<std::uint8_t> profile(size);
            if (heif_image_handle_get_raw_color_profile(file.Primary(), profile.data()).code == heif_error_Ok)
                colours.icc = std::move(profile);
            return colours;
        }
        if (size == 0) colours.nclx = NclxOf(file.Primary());
    } catch (const EHeifError&) {
        // the decode says what is wrong with the file
    }
    return colours;
}

}  // namespace galerie
