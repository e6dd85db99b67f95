// Small JPEG files made in code, of every kind the library writes (sequential,
// progressive, arithmetic-coded, greyscale, CMYK, restart markers, any sampling), and the
// edits that break them (cut short, a field rewritten, a segment inserted). The fuzz
// targets' seeds and the bad-input tests are made from these.
#pragma once

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace galerie::samples {

using TBytes = std::vector<std::uint8_t>;

struct TSampleOptions {
    int width = 16;
    int height = 16;
    int components = 3;  // 1 greyscale, 3 colour, 4 CMYK
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;  // a restart marker after every this many MCU rows; 0 none
    bool optimize = false;
    int quality = 75;
    int lumaSampling = 2;  // horizontal and vertical factor of the first component
};

namespace detail {

struct TEncodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void OnEncodeError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TEncodeError*>(cinfo->err)->jump, 1); }

// Kept free of C++ objects between setjmp and the jumps.
inline bool EncodeC(jpeg_compress_struct& c, TEncodeError& err, const TSampleOptions& o, const std::uint8_t* pixels,
                    unsigned char** out, unsigned long* outSize) {
    if (setjmp(err.jump)) return false;
    jpeg_mem_dest(&c, out, outSize);
    c.image_width = static_cast<JDIMENSION>(o.width);
    c.image_height = static_cast<JDIMENSION>(o.height);
    c.input_components = o.components;
    c.in_color_space = o.components == 1 ? JCS_GRAYSCALE : o.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, o.quality, TRUE);
    c.comp_info[0].h_samp_factor = o.lumaSampling;
    c.comp_info[0].v_samp_factor = o.lumaSampling;
    c.arith_code = o.arithmetic ? TRUE : FALSE;
    c.optimize_coding = o.optimize ? TRUE : FALSE;
    c.restart_in_rows = o.restartRows;
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.components);
    while (c.next_scanline < c.image_height) {
        auto row = const_cast<JSAMPROW>(pixels + c.next_scanline * stride);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    return true;
}

}  // namespace detail

// A picture whose samples vary across it, encoded as the options say.
inline TBytes Encode(const TSampleOptions& o) {
    TBytes pixels(static_cast<std::size_t>(o.width) * static_cast<std::size_t>(o.height) *
                  static_cast<std::size_t>(o.components));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 5));
    jpeg_compress_struct c{};
    detail::TEncodeError err{};
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = detail::OnEncodeError;
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = detail::EncodeC(c, err, o, pixels.data(), &out, &outSize);
    jpeg_destroy_compress(&c);
    TBytes bytes;
    if (ok) bytes.assign(out, out + outSize);
    std::free(out);
    if (!ok) throw std::runtime_error("sample encoding failed");
    return bytes;
}

// One marker segment of a file: where its FF byte stands and how many bytes it spans;
// a start-of-scan segment spans its entropy-coded data as well.
struct TSegment {
    std::uint8_t marker = 0;
    std::size_t offset = 0;
    std::size_t size = 0;
};

// The segments of a well-formed file after the start-of-image marker, in order.
inline std::vector<TSegment> Segments(const TBytes& jpeg) {
    std::vector<TSegment> segments;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        TSegment s{jpeg[at + 1], at, 2};
        if (s.marker == 0xD9) {
            segments.push_back(s);
            break;
        }
        s.size = 2 + (std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
        if (s.marker == 0xDA) {  // entropy data up to the next marker that is not a restart
            std::size_t end = at + s.size;
            while (end + 1 < jpeg.size() &&
                   !(jpeg[end] == 0xFF && jpeg[end + 1] != 0x00 && (jpeg[end + 1] < 0xD0 || jpeg[end + 1] > 0xD7)))
                ++end;
            s.size = end - at;
        }
        segments.push_back(s);
        at += s.size;
    }
    return segments;
}

// The first segment with the marker, or the nth (from 0) when several.
inline TSegment FindSegment(const TBytes& jpeg, std::uint8_t marker, int nth = 0) {
    for (const TSegment& s : Segments(jpeg))
        if (s.marker == marker && nth-- == 0) return s;
    throw std::runtime_error("no such segment");
}

inline TSegment LastSegment(const TBytes& jpeg, std::uint8_t marker) {
    TSegment last{};
    bool found = false;
    for (const TSegment& s : Segments(jpeg))
        if (s.marker == marker) last = s, found = true;
    if (!found) throw std::runtime_error("no such segment");
    return last;
}

inline int CountSegments(const TBytes& jpeg, std::uint8_t marker) {
    int n = 0;
    for (const TSegment& s : Segments(jpeg)) n += s.marker == marker;
    return n;
}

inline TBytes Truncated(TBytes jpeg, std::size_t size) {
    jpeg.resize(std::min(size, jpeg.size()));
    return jpeg;
}

// The frame header (SOF0..SOF15 other than DHT, JPG and DAC) of the file.
inline TSegment FrameSegment(const TBytes& jpeg) {
    for (const TSegment& s : Segments(jpeg))
        if (s.marker >= 0xC0 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC) return s;
    throw std::runtime_error("no frame header");
}

inline TBytes WithFrameSize(TBytes jpeg, std::uint16_t width, std::uint16_t height) {
    const std::size_t at = FrameSegment(jpeg).offset;
    jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
    jpeg[at + 6] = static_cast<std::uint8_t>(height);
    jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
    jpeg[at + 8] = static_cast<std::uint8_t>(width);
    return jpeg;
}

inline TBytes WithFramePrecision(TBytes jpeg, std::uint8_t bits) {
    jpeg[FrameSegment(jpeg).offset + 4] = bits;
    return jpeg;
}

inline TBytes WithFrameMarker(TBytes jpeg, std::uint8_t marker) {
    jpeg[FrameSegment(jpeg).offset + 1] = marker;
    return jpeg;
}

// The first Huffman table claims 16 x 255 codes: more than any table can hold.
inline TBytes WithBrokenHuffmanTable(TBytes jpeg) {
    const std::size_t at = FindSegment(jpeg, 0xC4).offset;
    for (std::size_t i = 0; i < 16; ++i) jpeg[at + 5 + i] = 0xFF;
    return jpeg;
}

// The last scan (with its entropy-coded data) repeated: the decoder warns about a scan
// that refines nothing new, and goes on.
inline TBytes WithLastScanRepeated(const TBytes& jpeg, int times) {
    const TSegment scan = LastSegment(jpeg, 0xDA);
    TBytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.offset + scan.size));
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.offset),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(scan.offset + scan.size));
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan.offset + scan.size), jpeg.end());
    return out;
}

// A segment with the marker and payload inserted right after the start-of-image marker.
inline TBytes WithSegmentAfterSoi(const TBytes& jpeg, std::uint8_t marker, const TBytes& payload) {
    TBytes out(jpeg.begin(), jpeg.begin() + 2);
    const std::size_t length = payload.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// An APP1 segment whose length field is the given one, whatever follows it.
inline TBytes WithApp1Length(const TBytes& jpeg, std::uint16_t length) {
    TBytes out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A TIFF block for an EXIF APP1 payload, written entry by entry in either byte order.
class TTiffWriter {
public:
    explicit TTiffWriter(bool bigEndian) : big_(bigEndian) {
        bytes_ = {'E', 'x', 'i', 'f', 0, 0};
        bytes_.push_back(big_ ? 'M' : 'I');
        bytes_.push_back(big_ ? 'M' : 'I');
        U16(42);
    }
    void U16(std::uint32_t v) {
        const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
        bytes_.insert(bytes_.end(),
                      big_ ? std::initializer_list<std::uint8_t>{hi, lo} : std::initializer_list<std::uint8_t>{lo, hi});
    }
    void U32(std::uint32_t v) {
        if (big_)
            U16(v >> 16), U16(v & 0xFFFF);
        else
            U16(v & 0xFFFF), U16(v >> 16);
    }
    // A directory entry; the value field is a number, or the offset of the value.
    void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        U16(tag), U16(type), U32(count), U32(value);
    }
    void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    // Offset from the TIFF base of the next byte written.
    std::uint32_t Here() const { return static_cast<std::uint32_t>(bytes_.size() - 6); }
    const TBytes& Payload() const { return bytes_; }

private:
    bool big_;
    TBytes bytes_;
};

// EXIF payloads (the APP1 segment's bytes after its length).

// A well-formed IFD0 with an orientation code and a date, and an Exif sub-directory
// with a rational.
inline TBytes ExifPayload(bool bigEndian, std::uint16_t orientation, const std::string& dateTime) {
    TTiffWriter t(bigEndian);
    t.U32(8);
    t.U16(3);
    const std::uint32_t data = 8 + 2 + 3 * 12 + 4;
    t.Entry(0x0112, 3, 1, bigEndian ? std::uint32_t{orientation} << 16 : orientation);
    t.Entry(0x0132, 2, static_cast<std::uint32_t>(dateTime.size() + 1), data);
    t.Entry(0x8769, 4, 1, data + static_cast<std::uint32_t>(dateTime.size() + 1));
    t.U32(0);
    t.Text(dateTime);
    t.Text(std::string(1, '\0'));
    t.U16(1);  // Exif sub-directory: one exposure time
    t.Entry(0x829A, 5, 1, t.Here() + 12 + 4);
    t.U32(0);
    t.U32(10), t.U32(1250);
    return t.Payload();
}

// Offsets past the end of the file: texts far away, and an Exif sub-directory 1 MiB on.
inline TBytes ExifOffsetsPastTheEnd() {
    TTiffWriter t(false);
    t.U32(8);
    t.U16(3);
    t.Entry(0x010F, 2, 20, 0x7FFFFF00);
    t.Entry(0x0132, 2, 20, 0x00100000);
    t.Entry(0x8769, 4, 1, 0x00100000);
    t.U32(0);
    return t.Payload();
}

// A value offset of 0xFFFFFFF0: 16 bytes before the TIFF base, before the file's start.
inline TBytes ExifOffsetNegative() {
    TTiffWriter t(false);
    t.U32(8);
    t.U16(1);
    t.Entry(0x011A, 5, 1, 0xFFFFFFF0);
    t.U32(0);
    return t.Payload();
}

// An IFD0 offset past the end: the directory's entry count cannot be read.
inline TBytes ExifDirectoryPastTheEnd() {
    TTiffWriter t(true);
    t.U32(0x00FFFFF0);
    return t.Payload();
}

// Counts of 0xFFFFFFFF: texts that claim 4 GiB, an entry count of 0xFFFF.
inline TBytes ExifHugeCounts() {
    TTiffWriter t(true);
    t.U32(8);
    t.U16(0xFFFF);
    t.Entry(0x010E, 2, 0xFFFFFFFF, 8);
    t.Entry(0x0132, 2, 0xFFFFFFFF, 8);
    t.Entry(0x8298, 2, 0xFFFFFFFF, 0);
    t.Entry(0x8769, 4, 0xFFFFFFFF, 8);
    t.U32(0);
    return t.Payload();
}

// The Exif sub-directory offset points back at IFD0, whose entry points there again.
inline TBytes ExifOffsetLoop() {
    TTiffWriter t(false);
    t.U32(8);
    t.U16(2);
    t.Entry(0x0112, 3, 1, 6);
    t.Entry(0x8769, 4, 1, 8);
    t.U32(8);  // the next-directory link loops as well
    return t.Payload();
}

}  // namespace galerie::samples
