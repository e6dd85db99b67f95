// HEIF twins of small JPEG fixtures, made in the test run by heif-enc (Debian package
// libheif-examples), and the byte patches that give them a turn or a damaged header.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/colour_profiles.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/exif_jpeg_fixture.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "platform/rgb_bitmap.h"

namespace galerie::test {

// heif-enc's full path from PATH; empty when it is not installed.
inline std::string HeifEncPath() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / "heif-enc";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

inline constexpr const char* kNoHeifEnc = "heif-enc is missing: install libheif-examples (scripts/install-deps.sh)";

// heif-enc at quality 90, the output's suffix choosing HEIC or AVIF; it keeps the JPEG's
// EXIF record and ICC profile. Its own output goes to /dev/null.
inline void EncodeHeifTwin(const std::string& jpeg, const std::string& output,
                           const std::vector<std::string>& options = {}) {
    std::vector<std::string> args = {HeifEncPath(), "-q", "90"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {jpeg, "-o", output});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("heif-enc failed on " + jpeg);
}

using TBytes = std::vector<std::uint8_t>;

inline std::uint32_t Big32(const TBytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes.at(at)} << 24) | (std::uint32_t{bytes.at(at + 1)} << 16) |
           (std::uint32_t{bytes.at(at + 2)} << 8) | bytes.at(at + 3);
}

inline void PutBig32(TBytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Where each box of the given type starts (its size field), found by its name.
inline std::vector<std::size_t> BoxesNamed(const TBytes& bytes, const std::string& type) {
    std::vector<std::size_t> found;
    for (auto at = std::search(bytes.begin(), bytes.end(), type.begin(), type.end()); at != bytes.end();
         at = std::search(at + 1, bytes.end(), type.begin(), type.end()))
        if (at - bytes.begin() >= 4) found.push_back(static_cast<std::size_t>(at - bytes.begin()) - 4);
    return found;
}

// heif-enc writes a 16-byte pixi box (bits per channel) among the image's properties; it
// becomes an irot box of the same size, so that no offset in the file moves: the image
// is turned by quarterTurns x 90 degrees anticlockwise when shown. libheif skips the
// padding after the angle as the box's unread rest.
inline TBytes WithIrot(TBytes heif, std::uint8_t quarterTurns) {
    const std::vector<std::size_t> pixi = BoxesNamed(heif, "pixi");
    if (pixi.size() != 1 || Big32(heif, pixi[0]) != 16) throw std::runtime_error("no 16-byte pixi box to replace");
    const std::string irot = "irot";
    std::copy(irot.begin(), irot.end(), heif.begin() + static_cast<std::ptrdiff_t>(pixi[0] + 4));
    heif.at(pixi[0] + 8) = quarterTurns & 3;
    std::fill(heif.begin() + static_cast<std::ptrdiff_t>(pixi[0] + 9),
              heif.begin() + static_cast<std::ptrdiff_t>(pixi[0] + 16), 0);
    return heif;
}

// The colour_primaries and transfer_characteristics of the nclx colour description (the
// colr box of type nclx) set to these code points; the matrix stays as encoded. heif-enc
// writes such a box into an AVIF, with both unspecified whatever its nclx options say, and
// none into a HEIC.
inline TBytes WithNclx(TBytes heif, std::uint16_t primaries, std::uint16_t transfer) {
    std::size_t found = 0;
    for (std::size_t at : BoxesNamed(heif, "colr"))
        if (Big32(heif, at) == 19 && std::equal(heif.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                heif.begin() + static_cast<std::ptrdiff_t>(at + 12), "nclx")) {
            heif.at(at + 12) = static_cast<std::uint8_t>(primaries >> 8);
            heif.at(at + 13) = static_cast<std::uint8_t>(primaries);
            heif.at(at + 14) = static_cast<std::uint8_t>(transfer >> 8);
            heif.at(at + 15) = static_cast<std::uint8_t>(transfer);
            ++found;
        }
    if (found != 1) throw std::runtime_error("no nclx colr box to change");
    return heif;
}

// Every ispe box (the image's declared size) claims width x height.
inline TBytes WithDeclaredSize(TBytes heif, std::uint32_t width, std::uint32_t height) {
    const std::vector<std::size_t> ispe = BoxesNamed(heif, "ispe");
    if (ispe.empty()) throw std::runtime_error("no ispe box");
    for (std::size_t at : ispe) {
        PutBig32(heif, at + 12, width);
        PutBig32(heif, at + 16, height);
    }
    return heif;
}

// The ftyp box's brands, major and compatible, all replaced by one that names no HEIF.
inline TBytes WithForeignBrands(TBytes heif) {
    const std::uint32_t size = Big32(heif, 0);
    for (std::size_t at = 8; at + 4 <= size; at += 4)
        if (at != 12) PutBig32(heif, at, 0x69736F6D);  // "isom", an MP4 video's brand; 12 is the minor version
    return heif;
}

inline TBytes Truncated(const TBytes& bytes, std::size_t length) {
    return TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size())));
}

// Smooth, so that lossy re-encoding changes it little, and different in each direction,
// so that a turn or a mirror shows.
inline TRgbBitmap SmoothPicture(int width, int height) {
    TRgbBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = bitmap.ScanLine(y) + x * 3;
            pixel[0] = static_cast<std::uint8_t>(40 + 160 * x / width);
            pixel[1] = static_cast<std::uint8_t>(40 + 160 * y / height);
            pixel[2] = static_cast<std::uint8_t>(200 - 120 * (x + y) / (width + height));
        }
    return bitmap;
}

// The picture as a camera held upright stores it sideways: turned a quarter anticlockwise,
// so that EXIF orientation 6 (a quarter clockwise) shows it upright again.
inline TRgbBitmap StoredSideways(const TRgbBitmap& upright) {
    TRgbBitmap stored(upright.Height(), upright.Width());
    for (int j = 0; j < stored.Height(); ++j)
        for (int i = 0; i < stored.Width(); ++i) {
            const std::uint8_t* from = upright.ScanLine(i) + (upright.Width() - 1 - j) * 3;
            std::copy(from, from + 3, stored.ScanLine(j) + i * 3);
        }
    return stored;
}

inline TRgbBitmap DecodeFile(const std::string& path) {
    TJPEGImage image;
    image.LoadFromFile(path);
    TRgbBitmap bitmap;
    image.DecodeTo(bitmap);
    return bitmap;
}

// The largest difference of one channel of one pixel; -1 when the sizes differ.
inline int LargestDifference(const TRgbBitmap& a, const TRgbBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
    int largest = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < a.Width() * 3; ++i)
            largest = std::max(largest, std::abs(int{a.ScanLine(y)[i]} - int{b.ScanLine(y)[i]}));
    return largest;
}

inline constexpr int kTwinWidth = 96;
inline constexpr int kTwinHeight = 64;
inline constexpr const char* kTwinDate = "2024:06:01 12:34:56";

// The JPEG fixtures and their HEIF twins, in one folder: plain (no EXIF), dated (EXIF
// DateTime), sideways (stored turned, EXIF orientation 6) and p3 (the band picture with a
// Display P3 profile) as .jpg and .heic; plain.avif; turned.heic, sideways.heic with an
// irot box that turns it a quarter clockwise, as a phone held upright stores it, while its
// EXIF record says 6 as well; bands.jpg, the band picture untagged, and its AVIF twins
// whose nclx says Display P3 (p3-nclx.avif: primaries 12, transfer 13) or sRGB
// (srgb-nclx.avif: 1, 13; as written: both unspecified, bands.avif).
inline void MakeHeifTwins(const TempDir& dir) {
    const TRgbBitmap picture = SmoothPicture(kTwinWidth, kTwinHeight);
    WriteWholeFile(dir.File("plain.jpg"), EncodeBaseline(picture));
    WriteJpegWithExif(dir.File("dated.jpg"), picture, ExifFields::DateTime(kTwinDate));
    WriteJpegWithExif(dir.File("sideways.jpg"), StoredSideways(picture), ExifFields::Orientation(6));
    WriteWholeFile(dir.File("p3.jpg"), TaggedJpeg(BandBitmap(), ProfileBytes(DisplayP3LikeProfile().get())));
    for (const std::string stem : {"plain", "dated", "sideways", "p3"})
        EncodeHeifTwin(dir.File(stem + ".jpg"), dir.File(stem + ".heic"));
    EncodeHeifTwin(dir.File("plain.jpg"), dir.File("plain.avif"));
    WriteWholeFile(dir.File("turned.heic"), WithIrot(ReadWholeFile(dir.File("sideways.heic")), 3));
    WriteWholeFile(dir.File("bands.jpg"), TaggedJpeg(BandBitmap(), {}));
    EncodeHeifTwin(dir.File("bands.jpg"), dir.File("bands.avif"));
    WriteWholeFile(dir.File("p3-nclx.avif"), WithNclx(ReadWholeFile(dir.File("bands.avif")), 12, 13));
    WriteWholeFile(dir.File("srgb-nclx.avif"), WithNclx(ReadWholeFile(dir.File("bands.avif")), 1, 13));
}

// A test suite over the HEIF twins, made once per suite; its tests are skipped when
// heif-enc is missing.
class HeifTwinsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (HeifEncPath().empty()) return;
        twins_ = std::make_unique<TempDir>();
        MakeHeifTwins(*twins_);
    }
    static void TearDownTestSuite() { twins_.reset(); }
    void SetUp() override {
        if (!twins_) GTEST_SKIP() << kNoHeifEnc;
    }
    static std::string Path(const std::string& name) { return twins_->File(name); }

private:
    static inline std::unique_ptr<TempDir> twins_;
};

}  // namespace galerie::test
