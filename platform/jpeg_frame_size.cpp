#include "platform/jpeg_frame_size.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <functional>

namespace galerie {

namespace {

// Segments walked before giving up: real files reach the frame after a dozen, and a file
// made of tiny segments must not cost one read per four bytes of a large file.
constexpr int kMaxSegments = 1024;

// A segment's marker, its length field and, for a frame header, the precision, height and
// width that follow it.
constexpr std::size_t kSegmentHead = 4;
constexpr std::size_t kFrameHead = kSegmentHead + 5;

// Start-of-frame markers: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool IsStartOfFrame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers without a length field.
bool IsStandalone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

// Reads `count` bytes at `offset` into `out`; false when fewer are there.
using TReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* out, std::size_t count)>;

std::optional<TFrameSize> WalkToFrame(const TReadAt& readAt) {
    std::array<std::uint8_t, kFrameHead> head{};
    if (!readAt(0, head.data(), 2) || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
    std::uint64_t offset = 2;
    for (int segment = 0; segment < kMaxSegments; ++segment) {
        if (!readAt(offset, head.data(), 2) || head[0] != 0xFF) return std::nullopt;
        const std::uint8_t marker = head[1];
        if (marker == 0xFF) {  // a fill byte before the marker
            offset += 1;
            continue;
        }
        if (IsStandalone(marker)) {
            offset += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // the image ended or began without a frame
        if (!readAt(offset, head.data(), IsStartOfFrame(marker) ? kFrameHead : kSegmentHead)) return std::nullopt;
        const unsigned length = (head[2] << 8) | head[3];
        if (length < 2) return std::nullopt;
        if (IsStartOfFrame(marker)) {
            const int height = (head[5] << 8) | head[6], width = (head[7] << 8) | head[8];
            if (width == 0 || height == 0) return std::nullopt;  // a height given later by DNL: not ours
            return TFrameSize{width, height};
        }
        offset += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<TFrameSize> JpegFrameSize(std::span<const std::uint8_t> bytes) {
    return WalkToFrame([bytes](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        if (offset > bytes.size() || bytes.size() - offset < count) return false;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), count, out);
        return true;
    });
}

std::optional<TFrameSize> JpegFrameSize(const TFileDescriptor& file) {
    return WalkToFrame([&file](std::uint64_t offset, std::uint8_t* out, std::size_t count) {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got = ::pread(file.Get(), out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    });
}

}  // namespace galerie
