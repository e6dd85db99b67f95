// Reassembly of an ICC profile from a JPEG file's APP2 segments: whole sets in any order
// give the profile, damaged sets say what is wrong, and nothing reads outside the bytes.
#include "platform/icc_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace galerie {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One APP2 payload: the identifier, the segment's number and the set's count, then data.
Bytes IccSegment(int place, int count, const Bytes& data) {
    const std::string id("ICC_PROFILE");
    Bytes payload(id.begin(), id.end());
    payload.push_back(0);
    payload.push_back(static_cast<std::uint8_t>(place));
    payload.push_back(static_cast<std::uint8_t>(count));
    payload.insert(payload.end(), data.begin(), data.end());
    return payload;
}

// A profile's bytes, each telling its position.
Bytes ProfileOf(std::size_t size) {
    Bytes profile(size);
    for (std::size_t i = 0; i < size; ++i) profile[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return profile;
}

// The profile cut into `count` pieces, numbered 1 to count.
std::vector<Bytes> Split(const Bytes& profile, int count) {
    std::vector<Bytes> segments;
    const std::size_t piece = (profile.size() + count - 1) / count;
    for (int i = 0; i < count; ++i) {
        const std::size_t from = std::min(profile.size(), i * piece), to = std::min(profile.size(), from + piece);
        segments.push_back(IccSegment(i + 1, count, Bytes(profile.begin() + from, profile.begin() + to)));
    }
    return segments;
}

TIccProfileRead Reassembled(const std::vector<Bytes>& segments) {
    std::vector<std::span<const std::uint8_t>> spans(segments.begin(), segments.end());
    return ReassembleIccProfile(spans);
}

TEST(ReassembleIccProfile, WholeSetsInAnyOrderGiveTheProfile) {
    const Bytes profile = ProfileOf(3000);
    std::vector<Bytes> three = Split(profile, 3);
    std::vector<Bytes> shuffled = {three[2], three[0], three[1]};
    const Bytes other = {'X', 'M', 'P', 0, 1, 2};
    std::vector<Bytes> withOthers = {other, three[1], other, three[0], three[2]};
    for (const auto& segments : {Split(profile, 1), three, shuffled, withOthers}) {
        const TIccProfileRead read = Reassembled(segments);
        ASSERT_EQ(read.state, TIccProfileState::Present) << read.damage;
        EXPECT_EQ(read.bytes, profile);
    }
    EXPECT_EQ(Reassembled({other}).state, TIccProfileState::Absent);
    EXPECT_EQ(Reassembled({}).state, TIccProfileState::Absent);
}

TEST(ReassembleIccProfile, DamagedSetsSayWhatIsWrong) {
    const std::vector<Bytes> two = Split(ProfileOf(100), 2);
    const Bytes cut(two[0].begin(), two[0].begin() + 13);
    const struct {
        const char* name;
        std::vector<Bytes> segments;
        const char* damage;
    } cases[] = {
        {"missing part", {two[1]}, "missing"},
        {"wrong count", {two[0], IccSegment(2, 3, {1, 2})}, "disagree"},
        {"count of zero", {IccSegment(1, 0, {1})}, "0 segments"},
        {"number zero", {IccSegment(0, 1, {1})}, "outside"},
        {"number past the count", {IccSegment(3, 2, {1}), two[0]}, "outside"},
        {"number twice", {two[0], two[0], two[1]}, "twice"},
        {"0 bytes", {IccSegment(1, 2, {}), IccSegment(2, 2, {})}, "empty"},
        {"header cut short", {cut}, "header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TIccProfileRead read = Reassembled(c.segments);
        EXPECT_EQ(read.state, TIccProfileState::Damaged);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_NE(read.damage.find(c.damage), std::string::npos) << read.damage;
    }
}

// A JPEG file with the segments placed right after its start marker.
Bytes JpegWith(const std::vector<Bytes>& payloads) {
    const Bytes plain = test::EncodeBaseline(test::PatternBitmap(16, 8));
    Bytes file(plain.begin(), plain.begin() + 2);
    for (const Bytes& payload : payloads) {
        const std::size_t length = payload.size() + 2;
        file.insert(file.end(),
                    {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        file.insert(file.end(), payload.begin(), payload.end());
    }
    file.insert(file.end(), plain.begin() + 2, plain.end());
    return file;
}

// 1 MB over seventeen segments (each at most 64 KiB), out of order: read from the bytes
// and from a file's head alike, the frame's component count with it.
TEST(ReadIccProfile, LargeProfileFromBytesAndFromAFile) {
    const Bytes profile = ProfileOf(1 << 20);
    std::vector<Bytes> segments = Split(profile, 17);
    std::swap(segments[0], segments[16]);
    const Bytes file = JpegWith(segments);
    test::TempDir dir;
    WriteWholeFile(dir.File("large.jpg"), file);
    for (const TIccProfileRead& read : {ReadIccProfile(file), ReadIccProfileOfFile(dir.File("large.jpg"))}) {
        ASSERT_EQ(read.state, TIccProfileState::Present) << read.damage;
        EXPECT_EQ(read.bytes, profile);
        EXPECT_EQ(read.components, 3);
    }
}

// Every cut of a tagged file reads without a fault: the segments its head holds decide.
TEST(ReadIccProfile, FilesCutShortReadSafely) {
    const Bytes file = JpegWith(Split(ProfileOf(600), 3));
    for (std::size_t size = 0; size <= file.size(); size += 7) {
        const TIccProfileRead read = ReadIccProfile(std::span(file.data(), size));
        if (read.state == TIccProfileState::Present) {
            EXPECT_EQ(read.bytes, ProfileOf(600));
        }
    }
    EXPECT_EQ(ReadIccProfile(file).state, TIccProfileState::Present);
    EXPECT_EQ(ReadIccProfile(test::EncodeBaseline(test::PatternBitmap(8, 8))).state, TIccProfileState::Absent);
}

}  // namespace
}  // namespace galerie
