// One input of heif_fuzz: the bytes as a HEIF file (inputs that are none are left to the
// JPEG target), through the decode with the pixel limit lowered to 1 megapixel, the rows
// against the whole decode for small pictures, the EXIF reader on the file's EXIF record
// and the ICC profile read, or the profile made of its nclx description, converting a row.
// libheif's own limits stay as they are.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "exif/exif.h"
#include "fuzz/fuzz_inputs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/heif_image.h"
#include "platform/icc_profile.h"
#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"
#include "platform/srgb_conversion.h"

namespace galerie::fuzz {

namespace {

constexpr std::int64_t kFuzzMaxPixels = 1'000'000;
// Larger pictures are not decoded a second time in rows: it would only slow the search down.
constexpr std::int64_t kRowsMaxPixels = 65'536;

// The EXIF reader takes a file: one per process, removed when it ends.
const std::string& ExifInputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/galerie-heif-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0) std::abort();
        ::close(fd);
        return std::string(pattern);
    }();
    return path;
}

void RemoveExifInput() { std::remove(ExifInputPath().c_str()); }

std::string CheckDecode(const std::vector<std::uint8_t>& bytes) {
    TJPEGImage heif;
    heif.SetMaxPixels(kFuzzMaxPixels);
    try {
        heif.LoadFromBytes(bytes);
    } catch (const Exception&) {
        return {};  // unreadable boxes or over the limit
    }
    if (std::int64_t{heif.Width()} * heif.Height() > kFuzzMaxPixels) return "a size over the pixel limit was accepted";
    if (heif.Width() < 1 || heif.Height() < 1) return "a size without pixels was accepted";
    TRgbBitmap bitmap;
    try {
        heif.DecodeTo(bitmap);
    } catch (const Exception&) {
        return {};
    }
    if (bitmap.Width() != heif.Width() || bitmap.Height() != heif.Height())
        return "the decoded bitmap's size differs from the declared one";
    if (std::int64_t{bitmap.Width()} * bitmap.Height() > kRowsMaxPixels) return {};

    constexpr int kAtOnce = 7;
    std::vector<std::vector<std::uint8_t>> buffers(kAtOnce, std::vector<std::uint8_t>(bitmap.Width() * 3u));
    std::vector<std::uint8_t*> rows;
    for (auto& buffer : buffers) rows.push_back(buffer.data());
    int next = 0;
    bool differs = false;
    heif.DecodeRows(rows.data(), kAtOnce, [&](int count) {
        for (int i = 0; i < count && next < bitmap.Height(); ++i, ++next)
            differs = differs || std::memcmp(buffers[i].data(), bitmap.ScanLine(next), buffers[i].size()) != 0;
    });
    if (differs || next != bitmap.Height()) return "the rows differ from the whole decode";
    return {};
}

std::string CheckExif(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (ExifInputPath(), std::atexit(RemoveExifInput), true);
    (void)registered;
    std::FILE* f = std::fopen(ExifInputPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    TExif exif;
    try {
        exif.ReadFromFile(ExifInputPath());
    } catch (const EInOutError&) {
        // A short structural read or a negative seek in the record: the reader's failure.
    }
    if (exif.SourceFile) return "the EXIF source was left open";
    if (exif.InHeif && !exif.HasExif) return "a HEIF record was read without an EXIF record";
    return {};
}

// A profile made of nclx code points is one that Little CMS reads and converts from.
std::string CheckDescribedColours(const TIccProfileRead& profile) {
    if (profile.bytes.empty() == profile.damage.empty()) return "an nclx description with both or neither";
    if (profile.bytes.empty()) return {};
    const TSrgbChoice choice = SrgbConversionFor(profile.bytes, TDecodedColours::Rgb);
    if (!choice.conversion) return "the profile made of an nclx description cannot be used: " + choice.problem;
    std::uint8_t row[3 * 4] = {0, 0, 0, 255, 255, 255, 12, 200, 99, 1, 2, 3};
    choice.conversion->ConvertRow(row, 4);
    return {};
}

}  // namespace

std::string CheckHeifInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    if (!IsHeifPhotograph(bytes)) return {};
    if (std::string fault = CheckDecode(bytes); !fault.empty()) return fault;
    if (std::string fault = CheckExif(data, size); !fault.empty()) return fault;
    const TIccProfileRead profile = ReadIccProfile(bytes);
    if (profile.state == TIccProfileState::Present && profile.bytes.empty()) return "an empty profile was present";
    if (profile.state == TIccProfileState::Damaged) return "libheif's profile was called damaged";
    if (profile.state == TIccProfileState::Described) return CheckDescribedColours(profile);
    return {};
}

}  // namespace galerie::fuzz
