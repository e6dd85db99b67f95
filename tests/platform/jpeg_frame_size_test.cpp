// The frame size read from a JPEG header: found behind other segments and fill bytes,
// never taken from a segment that only looks like a frame, nothing for a broken header;
// from bytes and from a file alike.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "platform/files.h"
#include "platform/jpeg_frame_size.h"

namespace galerie {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Segment(std::uint8_t marker, const Bytes& payload) {
    // The length field counts its own two bytes but not the marker, high byte first: a payload of
    // 60000 gives 60002, written as 234 and 98.
    const std::size_t length = payload.size() + 2;
    Bytes s{0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// A frame header of one component, the size given.
Bytes Frame(std::uint8_t marker, int width, int height) {
    // Height comes before width, each as two bytes with the high one first, so 640 by 480 is
    // written 1, 224, 2, 128. The 8 ahead of them is the sample precision.
    return Segment(marker, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                            static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes FirstBytes(Bytes bytes, std::size_t n) {
    // In the cut case n is 8: two bytes of start marker, four of frame marker and length, the
    // precision and the height's high byte, so the cut falls inside the size.
    bytes.resize(n);
    return bytes;
}

// The start marker stands alone without a length field, so Segment cannot build it.
const Bytes kStart{0xFF, 0xD8};
const Bytes kScan = Segment(0xDA, {1, 1, 0, 0, 63, 0});
// A table segment whose bytes sit where a frame's size would: must be skipped, not read.
const Bytes kHuffmanTable = Segment(0xC4, Bytes(20, 0x7F));

struct FrameCase {
    const char* name;
    Bytes bytes;
    std::optional<TFrameSize> size;
};

std::vector<FrameCase> Cases() {
    // In the length-field and garbage cases a valid frame still follows the damage, so a reader
    // that searched on for it would return 1 by 1 instead of nothing. A length of 1 is broken
    // because the field's own two bytes already count.
    return {
        {"baseline frame right after the start", Join({kStart, Frame(0xC0, 640, 480), kScan}), TFrameSize{640, 480}},
        {"progressive frame", Join({kStart, Frame(0xC2, 90, 1200), kScan}), TFrameSize{90, 1200}},
        {"behind a large EXIF block and a table",
         Join({kStart, Segment(0xE1, Bytes(60000, 0xC0)), kHuffmanTable, Frame(0xC0, 4000, 3000), kScan}),
         TFrameSize{4000, 3000}},
        {"fill bytes before the frame's marker", Join({kStart, {0xFF, 0xFF}, Frame(0xC1, 7, 5)}), TFrameSize{7, 5}},
        {"only look-alike markers (DHT, JPG, DAC) before the scan",
         Join({kStart, kHuffmanTable, Segment(0xC8, Bytes(9, 1)), Segment(0xCC, Bytes(9, 1)), kScan}), std::nullopt},
        {"no start of image", Join({Frame(0xC0, 640, 480), kScan}), std::nullopt},
        {"cut inside the frame header", FirstBytes(Join({kStart, Frame(0xC0, 640, 480)}), 8), std::nullopt},
        {"a segment that runs past the end", Join({kStart, Segment(0xE0, Bytes(10, 0))}), std::nullopt},
        {"a length field below 2", Join({kStart, {0xFF, 0xE0, 0, 1}, Frame(0xC0, 1, 1)}), std::nullopt},
        {"garbage where a marker belongs", Join({kStart, {0x12, 0x34}, Frame(0xC0, 1, 1)}), std::nullopt},
        {"a height of 0 (given later)", Join({kStart, Frame(0xC0, 640, 0), kScan}), std::nullopt},
        {"empty", {}, std::nullopt},
    };
}

TEST(JpegFrameSize, FromBytesAndFromAFile) {
    test::TempDir dir;
    for (const FrameCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JpegFrameSize(c.bytes), c.size);
        const std::string path = dir.File("case.jpg");
        // Each case overwrites the same path and opens it only after the write, so the descriptor
        // starts at this case's first byte.
        WriteWholeFile(path, c.bytes);
        const TFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(file.Get(), 0);
        EXPECT_EQ(JpegFrameSize(file), c.size);
    }
}

TEST(JpegFrameSize, OfTheProgramsOwnEncoding) {
    // Neither side is a multiple of 8: the size must be the true one, not one rounded up to whole
    // blocks (40 by 16).
    const Bytes encoded = test::EncodeBaseline(test::PatternBitmap(37, 11));
    EXPECT_EQ(JpegFrameSize(encoded), (TFrameSize{37, 11}));
}

}  // namespace
}  // namespace galerie
