#include "platform/icc_profile.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/heif_image.h"
#include "platform/nclx_profile.h"

namespace galerie {

namespace {

// "ICC_PROFILE" and its terminating zero, then the segment's place and the set's count.
constexpr std::uint8_t kIccIdentifier[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr std::size_t kIccHeaderSize = sizeof(kIccIdentifier) + 2;

constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;

bool IsIccSegment(std::span<const std::uint8_t> payload) {
    return payload.size() >= sizeof(kIccIdentifier) &&
           std::memcmp(payload.data(), kIccIdentifier, sizeof(kIccIdentifier)) == 0;
}

TIccProfileRead Damaged(std::string what) {
    TIccProfileRead read;
    read.state = TIccProfileState::Damaged;
    read.damage = std::move(what);
    return read;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool StandsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The frame headers (SOF0 to SOF15 but DHT, JPG and DAC), which give the component count.
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

struct TMarkerWalk {
    std::vector<std::span<const std::uint8_t>> app2;
    int components = 0;
    bool reachedScan = false;  // false: the bytes ended before the first scan
};

// Walks as the decoder does: bytes between segments are skipped up to the next 0xFF, and
// fill bytes (more 0xFF) before a marker code are allowed.
TMarkerWalk WalkMarkers(std::span<const std::uint8_t> jpeg) {
    TMarkerWalk walk;
    if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
        walk.reachedScan = true;  // no JPEG: nothing more to read
        return walk;
    }
    std::size_t at = 2;
    while (at < jpeg.size()) {
        while (at < jpeg.size() && jpeg[at] != 0xFF) ++at;
        while (at < jpeg.size() && jpeg[at] == 0xFF) ++at;
        if (at >= jpeg.size()) break;
        const std::uint8_t marker = jpeg[at++];
        if (marker == kStartOfScan || marker == kEndOfImage) {
            walk.reachedScan = true;
            break;
        }
        if (StandsAlone(marker)) continue;
        if (jpeg.size() - at < 2) break;
        const std::size_t length = (std::size_t{jpeg[at]} << 8) | jpeg[at + 1];
        if (length < 2) continue;  // the decoder refuses it; nothing of ours follows
        if (jpeg.size() - at < length) break;
        const std::span<const std::uint8_t> payload = jpeg.subspan(at + 2, length - 2);
        if (marker == kApp2) walk.app2.push_back(payload);
        if (IsFrameHeader(marker) && payload.size() >= 6) walk.components = payload[5];
        at += length;
    }
    return walk;
}

TIccProfileRead FromWalk(const TMarkerWalk& walk) {
    TIccProfileRead read = ReassembleIccProfile(walk.app2);
    read.components = walk.components;
    return read;
}

}  // namespace

TIccProfileRead ReassembleIccProfile(const std::vector<std::span<const std::uint8_t>>& app2Payloads) {
    std::vector<std::span<const std::uint8_t>> parts;  // by place, 1-based
    std::vector<bool> placed;
    int count = 0;
    bool seen = false;
    for (const std::span<const std::uint8_t>& payload : app2Payloads) {
        if (!IsIccSegment(payload)) continue;
        seen = true;
        if (payload.size() < kIccHeaderSize) return Damaged("a segment ends inside its header");
        const int place = payload[sizeof(kIccIdentifier)];
        const int setCount = payload[sizeof(kIccIdentifier) + 1];
        if (setCount == 0) return Damaged("a segment counts 0 segments in its set");
        if (count == 0) {
            count = setCount;
            parts.assign(static_cast<std::size_t>(count), {});
            placed.assign(static_cast<std::size_t>(count), false);
        } else if (setCount != count) {
            return Damaged("the segments disagree on their count");
        }
        if (place < 1 || place > count) return Damaged("a segment's number lies outside its set");
        const auto index = static_cast<std::size_t>(place - 1);
        if (placed[index]) return Damaged("a segment number occurs twice");
        placed[index] = true;
        parts[index] = payload.subspan(kIccHeaderSize);
    }
    if (!seen) return {};
    std::size_t total = 0;
    if (std::find(placed.begin(), placed.end(), false) != placed.end())
        return Damaged("a segment of the set is missing");
    for (const auto& part : parts) total += part.size();
    if (total == 0) return Damaged("the profile is empty");
    TIccProfileRead read;
    read.state = TIccProfileState::Present;
    read.bytes.reserve(total);
    for (const auto& part : parts) read.bytes.insert(read.bytes.end(), part.begin(), part.end());
    return read;
}

namespace {

// A HEIF file's profile comes whole from libheif, or is made from its nclx description;
// its pixels are always decoded to RGB.
TIccProfileRead HeifProfileRead(std::span<const std::uint8_t> heif) {
    TIccProfileRead read;
    read.components = 3;
    THeifColours colours = HeifColours(heif);
    if (!colours.icc.empty()) {
        read.state = TIccProfileState::Present;
        read.bytes = std::move(colours.icc);
    } else if (colours.nclx) {
        TNclxProfile made = NclxIccProfile(*colours.nclx);
        if (made.bytes.empty() && made.problem.empty()) return read;  // sRGB's colours
        read.state = TIccProfileState::Described;
        read.bytes = std::move(made.bytes);
        read.damage = std::move(made.problem);
    }
    return read;
}

}  // namespace

TIccProfileRead ReadIccProfile(std::span<const std::uint8_t> jpeg) {
    if (IsHeifPhotograph(jpeg)) return HeifProfileRead(jpeg);
    return FromWalk(WalkMarkers(jpeg));
}

TIccProfileRead ReadIccProfileOfFile(const std::string& path) {
    // The markers are at the file's start, almost always within its first 64 KiB; a longer
    // head (a large profile, a long EXIF record) is read again at twice the length.
    TBinaryFile file(path);
    std::vector<std::uint8_t> head;
    std::size_t want = std::size_t{1} << 16;
    for (;;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::int64_t>(file.Size(), want));
        head.resize(length);
        file.Seek(0);
        head.resize(file.Read(head.data(), head.size()));
        if (IsHeifPhotograph(head)) return HeifProfileRead(ReadWholeFile(path));
        const TMarkerWalk walk = WalkMarkers(head);
        if (walk.reachedScan || head.size() < want || want >= static_cast<std::size_t>(kMaxReadFileBytes))
            return FromWalk(walk);
        want *= 2;
    }
}

}  // namespace galerie
