#include "platform/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/heif_image.h"
#include "platform/large_memory.h"
#include "platform/replace_file.h"

namespace galerie {

// kDefaultMaxPixels: 400 megapixels. Full-frame cameras give 24-60 MP, medium format
// about 150 MP, stitched panoramas for the web rarely pass 200 MP. A hostile header can
// claim 65535 x 65535 (4.3 gigapixels, 12 GiB of pixels); the limit is checked right
// after the header is read, before any pixel buffer exists. At 3 bytes a pixel the
// working bitmap of the largest accepted photograph is 1.2 GB.
//
// kDefaultMaxScans: 1000. A progressive file of a real camera or encoder has about
// 10 scans; a crafted file can hold thousands of tiny scans that each make the decoder
// walk every coefficient again, which turns a small file into minutes of work.

namespace {

// libjpeg reports fatal errors through error_exit, which must not return. We jump
// back to the caller, which turns the message code into the program's error.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    long maxScans;
    bool tooManyScans;
};

void OnErrorExit(j_common_ptr cinfo) {
    auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(mgr->jump, 1);
}

void OnEmitMessage(j_common_ptr, int) {}  // warnings are ignored
void OnOutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& mgr, long maxScans) {
    jpeg_std_error(&mgr.pub);
    mgr.pub.error_exit = OnErrorExit;
    mgr.pub.emit_message = OnEmitMessage;
    mgr.pub.output_message = OnOutputMessage;
    mgr.maxScans = maxScans;
    mgr.tooManyScans = false;
}

[[noreturn]] void ThrowCodecError(const ErrorManager& mgr) {
    if (mgr.pub.msg_code == JERR_OUT_OF_MEMORY) throw EOutOfResources(kOutOfMemory);
    throw EJPEGError("JPEG error #" + std::to_string(mgr.pub.msg_code));
}

// Stops a progressive decode that has read more scans than any real file holds.
void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* mgr = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (d->is_decompressor && d->input_scan_number > mgr->maxScans) {
        mgr->tooManyScans = true;
        std::longjmp(mgr->jump, 1);
    }
}

[[noreturn]] void ThrowTooLarge(std::int64_t w, std::int64_t h) {
    throw EImageTooLarge("Image too large (" + std::to_string(w) + " x " + std::to_string(h) + " pixels)");
}

[[noreturn]] void ThrowTooManyScans() { throw EImageTooLarge("JPEG file has too many scans"); }

// Decompressor state released on every path, the longjmp ones included: only plain C
// data lives between setjmp and the jumps.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

struct Compressor {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    bool created = false;
    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(out);
    }
};

// The header part of a decode; returns false when the library failed (the error code
// is in the manager). Kept free of C++ objects so longjmp skips no destructor.
bool ReadHeaderC(Decompressor& d, const std::uint8_t* data, std::size_t size) {
    if (setjmp(d.err.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.cinfo, TRUE);
    return true;
}

// How the decoder's rows become the bitmap's: as they come, converted in place, or, for a
// CMYK photograph, decoded as inks into a row of their own and converted into the bitmap's.
struct RowColours {
    const TSrgbConversion* conversion = nullptr;
    bool cmyk = false;
    bool invertedInks = false;     // Adobe's CMYK: 0 for full ink
    std::uint8_t* inks = nullptr;  // one row of 4 bytes a pixel, when cmyk
};

// Where libjpeg writes the row that ends up in `row`.
JSAMPROW DecodeTarget(const RowColours& colours, std::uint8_t* row) { return colours.cmyk ? colours.inks : row; }

void FinishRow(const RowColours& colours, std::uint8_t* row, std::int32_t width) noexcept {
    if (colours.conversion == nullptr) return;
    if (!colours.cmyk) {
        colours.conversion->ConvertRow(row, width);
        return;
    }
    if (colours.invertedInks)
        for (std::ptrdiff_t i = 0; i < std::ptrdiff_t{width} * 4; ++i)
            colours.inks[i] = static_cast<std::uint8_t>(255 - colours.inks[i]);
    colours.conversion->ConvertCmykRow(colours.inks, row, width);
}

void SetDecodeParameters(Decompressor& d, bool cmyk) {
    d.cinfo.dct_method = JDCT_FLOAT;
    // libjpeg turns YCCK into CMYK itself; without a conversion a CMYK photograph fails
    // here, at the start of the decode, as it always has.
    d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = 1;
}

// Each row is converted while it is still in cache; the conversion never jumps or throws.
bool DecodeC(Decompressor& d, std::uint8_t* pixels, std::ptrdiff_t stride, const RowColours& colours) {
    if (setjmp(d.err.jump)) return false;
    SetDecodeParameters(d, colours.cmyk);
    jpeg_start_decompress(&d.cinfo);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(d.cinfo.output_scanline) * stride;
        JSAMPROW target = DecodeTarget(colours, row);
        const JDIMENSION got = jpeg_read_scanlines(&d.cinfo, &target, 1);
        if (got == 1) FinishRow(colours, row, static_cast<std::int32_t>(d.cinfo.output_width));
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// The three steps of a decode that hands its rows over in blocks, each with its own jump
// point, so that the C++ code taking a block runs outside them.
bool StartDecodeC(Decompressor& d, bool cmyk) {
    if (setjmp(d.err.jump)) return false;
    SetDecodeParameters(d, cmyk);
    jpeg_start_decompress(&d.cinfo);
    return true;
}

bool ReadRowsC(Decompressor& d, std::uint8_t* const* rows, int count, int& got) {
    if (setjmp(d.err.jump)) return false;
    got = static_cast<int>(jpeg_read_scanlines(&d.cinfo, const_cast<JSAMPARRAY>(rows), static_cast<JDIMENSION>(count)));
    return true;
}

bool FinishDecodeC(Decompressor& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

bool EncodeC(Compressor& c, const std::uint8_t* pixels, std::ptrdiff_t stride, int width, int height, bool progressive,
             const std::vector<std::uint8_t>& profile) {
    if (setjmp(c.err.jump)) return false;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    jpeg_mem_dest(&c.cinfo, &c.out, &c.outSize);
    c.cinfo.image_width = static_cast<JDIMENSION>(width);
    c.cinfo.image_height = static_cast<JDIMENSION>(height);
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_EXT_BGR;  // same colour conversion as RGB, read in our order
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, 90, TRUE);
    c.cinfo.dct_method = JDCT_FLOAT;
    if (progressive) jpeg_simple_progression(&c.cinfo);
    jpeg_start_compress(&c.cinfo, TRUE);
    if (!profile.empty()) jpeg_write_icc_profile(&c.cinfo, profile.data(), static_cast<unsigned int>(profile.size()));
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + static_cast<std::ptrdiff_t>(c.cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&c.cinfo, &row, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

}  // namespace

void TJPEGImage::LoadFromFile(const std::string& path) { LoadFromBytes(ReadWholeFile(path)); }

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    data_ = std::move(bytes);
    hasBitmap_ = false;
    bitmap_ = TRgbBitmap();
    width_ = height_ = 0;
    progressive_ = false;
    heif_ = IsHeifPhotograph(data_);
    ReadHeader();
}

void TJPEGImage::ReadHeader() {
    if (heif_) {
        const THeifSize size = HeifPrimarySize(data_);
        width_ = size.width;
        height_ = size.height;
        if (static_cast<std::int64_t>(width_) * height_ > maxPixels_) ThrowTooLarge(width_, height_);
        return;
    }
    Decompressor d;
    InstallErrorManager(d.err, kDefaultMaxScans);
    d.cinfo.err = &d.err.pub;
    if (!ReadHeaderC(d, data_.data(), data_.size())) ThrowCodecError(d.err);
    width_ = static_cast<std::int32_t>(d.cinfo.image_width);
    height_ = static_cast<std::int32_t>(d.cinfo.image_height);
    progressive_ = d.cinfo.progressive_mode != 0;
    if (static_cast<std::int64_t>(width_) * height_ > maxPixels_) ThrowTooLarge(width_, height_);
}

namespace {

// Reads the header for a decode and checks the pixel limit.
void StartDecoding(Decompressor& d, const std::vector<std::uint8_t>& data, std::int64_t maxPixels) {
    InstallErrorManager(d.err, TJPEGImage::kDefaultMaxScans);
    d.cinfo.err = &d.err.pub;
    d.progress.progress_monitor = OnProgress;
    if (!ReadHeaderC(d, data.data(), data.size())) ThrowCodecError(d.err);
    d.cinfo.progress = &d.progress;

    const std::int64_t w = d.cinfo.image_width, h = d.cinfo.image_height;
    if (w * h > maxPixels) ThrowTooLarge(w, h);
}

[[noreturn]] void ThrowDecodeError(const Decompressor& d) {
    if (d.err.tooManyScans) ThrowTooManyScans();
    ThrowCodecError(d.err);
}

// The colours of a decode whose header has been read; `inks` is the row a CMYK photograph
// decodes into, sized here. A conversion applies only to the rows it was made for: a CMYK
// conversion to a CMYK or YCCK photograph, any other to one that is neither.
RowColours ColoursOfDecode(const Decompressor& d, const TSrgbConversion* conversion, std::vector<std::uint8_t>& inks) {
    RowColours colours;
    if (conversion == nullptr) return colours;
    const bool cmykPhotograph = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    const bool cmykConversion = conversion->Input() == TDecodedColours::Cmyk;
    if (cmykPhotograph != cmykConversion) return colours;
    colours.conversion = conversion;
    if (cmykPhotograph) {
        colours.cmyk = true;
        colours.invertedInks = d.cinfo.saw_Adobe_marker != 0;
        inks.resize(static_cast<std::size_t>(d.cinfo.image_width) * 4);
        colours.inks = inks.data();
    }
    return colours;
}

}  // namespace

void TJPEGImage::DecodeTo(TRgbBitmap& bitmap) const {
    if (hasBitmap_) {
        bitmap = bitmap_;
        return;
    }
    if (heif_) {
        DecodeHeif(data_, maxPixels_, conversion_.get(), bitmap);
        return;
    }
    Decompressor d;
    StartDecoding(d, data_, maxPixels_);
    std::vector<std::uint8_t> inks;
    const RowColours colours = ColoursOfDecode(d, conversion_.get(), inks);
    TRgbBitmap out(static_cast<std::int32_t>(d.cinfo.image_width), static_cast<std::int32_t>(d.cinfo.image_height),
                   TPixelInit::Unspecified);
    if (!DecodeC(d, out.Data(), out.Stride(), colours)) ThrowDecodeError(d);
    bitmap = std::move(out);
}

void TJPEGImage::DecodeRows(std::uint8_t* const* rows, int rowsAtOnce, const std::function<void(int)>& take) const {
    if (rowsAtOnce < 1) throw std::invalid_argument("no rows to decode into");
    if (hasBitmap_) throw std::logic_error("DecodeRows decodes loaded data, not a bitmap taken for encoding");
    if (heif_) {
        DecodeHeifRows(data_, maxPixels_, conversion_.get(), rows, rowsAtOnce, take);
        return;
    }
    Decompressor d;
    StartDecoding(d, data_, maxPixels_);
    std::vector<std::uint8_t> inks;
    const RowColours colours = ColoursOfDecode(d, conversion_.get(), inks);
    if (!StartDecodeC(d, colours.cmyk)) ThrowDecodeError(d);
    const auto width = static_cast<std::int32_t>(d.cinfo.output_width);
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        // The library may give fewer rows than asked for in one call; a block is filled
        // (or the photograph ends) before it is handed over.
        int filled = 0;
        while (filled < rowsAtOnce && d.cinfo.output_scanline < d.cinfo.output_height) {
            int got = 0;
            if (colours.cmyk) {
                // Inks come one row at a time into their own row, converted into the block's.
                std::uint8_t* const target = colours.inks;
                if (!ReadRowsC(d, &target, 1, got)) ThrowDecodeError(d);
                if (got == 1) FinishRow(colours, rows[filled], width);
            } else {
                if (!ReadRowsC(d, rows + filled, rowsAtOnce - filled, got)) ThrowDecodeError(d);
                for (int i = 0; i < got; ++i) FinishRow(colours, rows[filled + i], width);
            }
            filled += got;
        }
        take(filled);
    }
    if (!FinishDecodeC(d)) ThrowDecodeError(d);
}

void TJPEGImage::Assign(const TRgbBitmap& bitmap) { Assign(TRgbBitmap(bitmap)); }

void TJPEGImage::Assign(TRgbBitmap&& bitmap) {
    bitmap_ = std::move(bitmap);
    hasBitmap_ = true;
    data_.clear();
    data_.shrink_to_fit();
    width_ = bitmap_.Width();
    height_ = bitmap_.Height();
}

std::vector<std::uint8_t> TJPEGImage::Encode() const {
    if (!hasBitmap_ || bitmap_.Width() < 1 || bitmap_.Height() < 1) {
        if (!hasBitmap_ && !data_.empty()) return data_;
        throw EJPEGError("JPEG error #" + std::to_string(JERR_EMPTY_IMAGE));
    }
    Compressor c;
    InstallErrorManager(c.err, kDefaultMaxScans);
    c.cinfo.err = &c.err.pub;
    if (!EncodeC(c, bitmap_.Data(), bitmap_.Stride(), bitmap_.Width(), bitmap_.Height(), progressive_,
                 embeddedProfile_))
        ThrowCodecError(c.err);
    try {
        return std::vector<std::uint8_t>(c.out, c.out + c.outSize);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kOutOfMemory);
    }
}

void TJPEGImage::SaveToFile(const std::string& path) const {
    const std::vector<std::uint8_t> bytes = Encode();
    // Written beside the target and renamed onto it: a failed write leaves the old file.
    TReplaceFile file(path);
    file.Write(bytes.data(), bytes.size());
    file.Commit();
}

}  // namespace galerie

// libjpeg takes its large blocks (the whole-image coefficient store of a progressive
// photograph, 2-4 bytes a pixel, which it zero-fills before use) through these two
// functions of its system-dependent memory layer. The program's own definitions replace
// the library's, so those blocks get huge pages like the decoded bitmaps: a 70 MB store
// zero-filled in 4 KiB pages took eighteen thousand page faults, most of a run's. Where
// the replacement does not take effect the library's own malloc-based ones serve, with
// the same results.
extern "C" {

void* jpeg_get_large(j_common_ptr, std::size_t sizeofobject) { return galerie::AllocateLarge(sizeofobject); }

void jpeg_free_large(j_common_ptr, void* object, std::size_t sizeofobject) { galerie::FreeLarge(object, sizeofobject); }

}  // extern "C"
