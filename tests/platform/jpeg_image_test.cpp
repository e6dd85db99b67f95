/*
 * Loads, decodes, assigns and encodes pictures through TJPEGImage and checks sizes, pixels, error
 * texts and the settings of the written file. Those settings are read back by calling libjpeg
 * directly, so the class is not judged by its own account of what it wrote. Decoding by rows is
 * held against decoding the whole picture, on good files and on damaged ones, and both must end in
 * the same pixels or the same error text. One test concerns linking instead: which definition of a
 * libjpeg memory function the process uses.
 */
#include "platform/jpeg_image.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <utility>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>

// libjpeg's system-dependent memory layer; the program defines its own (jpeg_image.cpp).
void* jpeg_get_large(j_common_ptr cinfo, size_t sizeofobject);
}

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "fuzz/jpeg_samples.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

// What the written file's own header says, read back with the library.
struct HeaderFacts {
    int width = 0, height = 0, components = 0;
    bool progressive = false, jfif = false;
    // The density unit starts at -1 because 0 is a real value (no unit, only an aspect ratio), and
    // a header that was never read must not pass for one.
    int jfifMajor = 0, jfifMinor = 0, densityUnit = -1, xDensity = 0, yDensity = 0;
    int hSamp[3]{}, vSamp[3]{};
    // Quantisation tables 0 and 1 in natural order. A table the file lacks stays all zero, which
    // cannot match Quality90, whose results start at 1.
    unsigned quant[2][64]{};
};

// libjpeg only knows the jpeg_error_mgr, so pub must stay the first member: the error handler
// casts that pointer back to the whole struct to reach jump.
struct ThrowingErr {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

HeaderFacts ReadFacts(const std::vector<std::uint8_t>& bytes) {
    HeaderFacts f;
    // Zeroed so that the destroy call in the error path finds no memory manager to release if
    // creating the decompressor is itself what fails.
    jpeg_decompress_struct cinfo{};
    ThrowingErr err{};
    cinfo.err = jpeg_std_error(&err.pub);
    // error_exit must not return to libjpeg, and the library's default one ends the process.
    // Jumping back to setjmp turns a bad header into a test failure.
    err.pub.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<ThrowingErr*>(c->err)->jump, 1); };
    // Set before the first library call that can fail, since the handler may only jump to a point
    // already recorded in a function still running.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        ADD_FAILURE() << "header unreadable";
        return f;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), bytes.size());
    // TRUE makes a file that holds tables but no image an error, so past this line the frame's
    // fields are filled in.
    jpeg_read_header(&cinfo, TRUE);
    f.width = cinfo.image_width;
    f.height = cinfo.image_height;
    f.components = cinfo.num_components;
    f.progressive = cinfo.progressive_mode;
    f.jfif = cinfo.saw_JFIF_marker;
    f.jfifMajor = cinfo.JFIF_major_version;
    f.jfifMinor = cinfo.JFIF_minor_version;
    f.densityUnit = cinfo.density_unit;
    f.xDensity = cinfo.X_density;
    f.yDensity = cinfo.Y_density;
    // The arrays hold three components; a fourth, as in a CMYK file, is left out rather than
    // written past their end.
    for (int c = 0; c < cinfo.num_components && c < 3; ++c) {
        f.hSamp[c] = cinfo.comp_info[c].h_samp_factor;
        f.vSamp[c] = cinfo.comp_info[c].v_samp_factor;
    }
    for (int t = 0; t < 2; ++t)
        if (cinfo.quant_tbl_ptrs[t])
            for (int i = 0; i < 64; ++i) f.quant[t][i] = cinfo.quant_tbl_ptrs[t]->quantval[i];
    jpeg_destroy_decompress(&cinfo);
    return f;
}

// The example tables of the JPEG standard (Annex K), in natural order, scaled to quality 90
// the way the standard's reference encoder does: factor 200 - 2 * 90 = 20 percent.
unsigned Quality90(unsigned base) {
    // Adding 50 before dividing by 100 rounds to the nearest whole number: 16 gives 370 / 100 = 3,
    // and 99 gives 2030 / 100 = 20. The two tables below give results from 2 to 24, so the limits
    // of 1 and 255 do not come into play for them.
    unsigned v = (base * 20 + 50) / 100;
    return v < 1 ? 1 : (v > 255 ? 255 : v);
}
const unsigned kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const unsigned kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                   24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                   99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Zig-zag position -> natural position: the library stores tables in natural order.
const int kNaturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                               41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                               30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Both modes must share everything but the progressive flag. Factors of 2 by 2 for the first
// component and 1 by 1 for the others mean that colour is stored at half the width and half the
// height of brightness.
void ExpectEncoderSettings(const HeaderFacts& f, bool progressive) {
    EXPECT_EQ(f.progressive, progressive);
    EXPECT_EQ(f.components, 3);
    EXPECT_TRUE(f.jfif);
    EXPECT_EQ(f.jfifMajor, 1);
    EXPECT_EQ(f.jfifMinor, 1);
    EXPECT_EQ(f.densityUnit, 0);
    EXPECT_EQ(f.xDensity, 1);
    EXPECT_EQ(f.yDensity, 1);
    EXPECT_EQ(f.hSamp[0], 2);
    EXPECT_EQ(f.vSamp[0], 2);
    EXPECT_EQ(f.hSamp[1], 1);
    EXPECT_EQ(f.vSamp[1], 1);
    EXPECT_EQ(f.hSamp[2], 1);
    EXPECT_EQ(f.vSamp[2], 1);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(f.quant[0][i], Quality90(kLuminance[i])) << "luminance " << i;
        EXPECT_EQ(f.quant[1][i], Quality90(kChrominance[i])) << "chrominance " << i;
    }
}

// Loading and decoding share one try block, so the text is the same whichever of them finds the
// fault. An exception of another type passes through and fails the calling test.
std::string JpegErrorOf(const std::vector<std::uint8_t>& bytes) {
    try {
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        TRgbBitmap b;
        jpeg.DecodeTo(b);
    } catch (const EJPEGError& e) {
        return e.what();
    }
    return "no error";
}

TEST(TJPEGImage, RoundTripKeepsOddSizesAndTheEncoderSettings) {
    // With colour halved both ways the encoder works in squares of 16 pixels: 1x1 lies far inside
    // one, 17x3 goes one column past it, 35x39 ends partway in both directions and 64x48 fits
    // exactly.
    for (auto [w, h] : {std::pair{35, 39}, {1, 1}, {17, 3}, {64, 48}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto bytes = test::EncodeBaseline(test::PatternBitmap(w, h));
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        EXPECT_EQ(jpeg.Width(), w);
        EXPECT_EQ(jpeg.Height(), h);
        EXPECT_FALSE(jpeg.ProgressiveEncoding());
        TRgbBitmap decoded;
        jpeg.DecodeTo(decoded);
        EXPECT_EQ(decoded.Width(), w);
        EXPECT_EQ(decoded.Height(), h);
        ExpectEncoderSettings(ReadFacts(bytes), false);
    }
}

TEST(TJPEGImage, ProgressiveSourceGivesProgressiveOutput) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(test::TestPhoto("decode/progressive_sony_dsc-p12.jpg"));
    EXPECT_TRUE(jpeg.ProgressiveEncoding());
    EXPECT_EQ(jpeg.Width(), 1536);
    EXPECT_EQ(jpeg.Height(), 2048);
    TRgbBitmap decoded;
    jpeg.DecodeTo(decoded);
    TRgbBitmap small(40, 30);
    // Assign replaces the pixels but leaves the mode taken from the loaded file, so the new small
    // picture is encoded as progressive too.
    jpeg.Assign(small);
    ExpectEncoderSettings(ReadFacts(jpeg.Encode()), true);

    // A sequential source stays sequential through the same object.
    TJPEGImage seq;
    seq.LoadFromFile(test::TestPhoto("camera-be/canon_powershot_s330.jpg"));
    EXPECT_FALSE(seq.ProgressiveEncoding());
    seq.Assign(small);
    ExpectEncoderSettings(ReadFacts(seq.Encode()), false);
}

TEST(TJPEGImage, AssignByMoveEncodesAsACopyDoesAndEmptiesTheBitmap) {
    const TRgbBitmap pattern = test::PatternBitmap(35, 39);
    TJPEGImage copied, moved;
    copied.Assign(pattern);
    // A copy is moved from, so that pattern stays intact for the comparison at the end.
    TRgbBitmap taken = pattern;
    moved.Assign(std::move(taken));
    EXPECT_EQ(taken.Width(), 0);
    EXPECT_EQ(moved.Width(), 35);
    EXPECT_EQ(moved.Height(), 39);
    EXPECT_EQ(moved.Encode(), copied.Encode());
    TRgbBitmap decoded;
    moved.DecodeTo(decoded);  // the bitmap taken, not a decode of old data
    // Exact equality works only because no lossy decode lies between: even after Encode, DecodeTo
    // hands over the assigned pixels.
    EXPECT_EQ(decoded, pattern);
}

TEST(TJPEGImage, GreyscaleDecodesToEqualChannels) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(test::TestPhoto("decode/greyscale_tower.jpg"));
    TRgbBitmap b;
    jpeg.DecodeTo(b);
    ASSERT_EQ(b.Width(), 512);
    ASSERT_EQ(b.Height(), 512);
    // A picture of one flat colour would pass the channel checks without proving much, so some
    // pixel must differ from the top left one.
    bool varied = false;
    for (int y = 0; y < b.Height(); y += 37) {
        const std::uint8_t* row = b.ScanLine(y);
        for (int x = 0; x < b.Width(); ++x) {
            ASSERT_EQ(row[x * 3], row[x * 3 + 1]);
            ASSERT_EQ(row[x * 3], row[x * 3 + 2]);
            varied |= row[x * 3] != b.ScanLine(0)[0];
        }
    }
    EXPECT_TRUE(varied);
}

TEST(TJPEGImage, FatalErrorsCarryTheLibraryCode) {
    EXPECT_EQ(JpegErrorOf({}), "JPEG error #42");                                          // empty file
    EXPECT_EQ(JpegErrorOf({'G', 'I', 'F', '8', '9', 'a'}), "JPEG error #53");              // no start-of-image
    // This code comes from the library's own header, while the two above are fixed numbers that
    // the messages must keep.
    EXPECT_EQ(JpegErrorOf({0xFF, 0xD8}), "JPEG error #" + std::to_string(JERR_NO_IMAGE));  // SOI, then nothing
}

TEST(TJPEGImage, FileCutShortDecodesWithItsEndFilled) {
    auto bytes = ReadWholeFile(test::TestPhoto("camera-le/olympus_c960.jpg"));
    // Two thirds of the file keep the header and the first part of the scan. libjpeg treats the
    // early end as a warning, so decoding completes and the size is still the full one.
    bytes.resize(bytes.size() * 2 / 3);
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes);
    TRgbBitmap b;
    jpeg.DecodeTo(b);
    EXPECT_EQ(b.Width(), 640);
    EXPECT_EQ(b.Height(), 480);
}

TEST(TJPEGImage, PixelLimitIsCheckedRightAfterTheHeader) {
    const auto bytes = test::EncodeBaseline(test::PatternBitmap(100, 100));
    TJPEGImage jpeg;
    // The picture has 10000 pixels, one more than allowed, and the error must come from loading,
    // before any decode is asked for.
    jpeg.SetMaxPixels(9999);
    EXPECT_THROW(jpeg.LoadFromBytes(bytes), EImageTooLarge);
}

TEST(TJPEGImage, SaveWritesTheEncodedBytesAndNamesAnUncreatableTarget) {
    test::TempDir dir;
    TJPEGImage jpeg;
    jpeg.Assign(test::PatternBitmap(20, 10));
    jpeg.SaveToFile(dir.File("out.jpg"));
    EXPECT_EQ(ReadWholeFile(dir.File("out.jpg")), jpeg.Encode());
    // The folder "none" does not exist, so the target cannot be created; a missing source has its
    // own error type.
    EXPECT_THROW(jpeg.SaveToFile(dir.File("none/out.jpg")), EFCreateError);
    EXPECT_THROW(jpeg.LoadFromFile(dir.File("none.jpg")), EFOpenError);
}

// A progressive photograph's coefficient store is the decoder's largest block; libjpeg
// must take it from the program's huge-page allocator, which only works when the
// program's definition is the one the library's calls bind to.
TEST(TJPEGImage, DecoderLargeBlocksComeFromTheProgramsAllocator) {
    // RTLD_DEFAULT searches in the order the dynamic linker uses for the library's own calls, so
    // the first definition found here is the one they reach.
    void* bound = ::dlsym(RTLD_DEFAULT, "jpeg_get_large");
    EXPECT_EQ(bound, reinterpret_cast<void*>(&jpeg_get_large));
}

}  // namespace
}  // namespace galerie

namespace galerie {
namespace {

// The pixels DecodeRows hands over, gathered into a bitmap, and the error it raised.
struct TRowsDecoded {
    TRgbBitmap bitmap;
    std::string error = "no error";
};

TRowsDecoded DecodedInRows(const std::vector<std::uint8_t>& bytes, int rowsAtOnce) {
    TRowsDecoded out;
    try {
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        out.bitmap = TRgbBitmap(jpeg.Width(), jpeg.Height());
        const std::size_t rowBytes = static_cast<std::size_t>(jpeg.Width()) * 3;
        // One separate buffer for each row. The list is complete before the row pointers are
        // taken, since growing it later could move what they refer to.
        std::vector<std::vector<std::uint8_t>> buffers(static_cast<std::size_t>(rowsAtOnce),
                                                       std::vector<std::uint8_t>(rowBytes));
        std::vector<std::uint8_t*> rows;
        for (auto& buffer : buffers) rows.push_back(buffer.data());
        std::int32_t y = 0;
        // The same buffers serve every batch, so the rows must be copied out before the callback
        // returns. A failed ASSERT leaves only the callback; y then stays behind and the height
        // check below fails as well.
        jpeg.DecodeRows(rows.data(), rowsAtOnce, [&](int count) {
            ASSERT_GE(count, 1);
            ASSERT_LE(count, rowsAtOnce);
            for (int r = 0; r < count; ++r)
                std::copy_n(rows[static_cast<std::size_t>(r)], rowBytes, out.bitmap.ScanLine(y + r));
            y += count;
        });
        // Reached only when nothing was thrown: the batches must add up to the full height, with
        // no row missing or handed over twice.
        EXPECT_EQ(y, jpeg.Height());
    } catch (const std::exception& e) {
        // Any standard exception is kept as text, not just EJPEGError, so that both ways of
        // decoding can be compared whatever they throw.
        out.error = e.what();
    }
    return out;
}

TRowsDecoded DecodedWhole(const std::vector<std::uint8_t>& bytes) {
    TRowsDecoded out;
    try {
        TJPEGImage jpeg;
        jpeg.LoadFromBytes(bytes);
        jpeg.DecodeTo(out.bitmap);
    } catch (const std::exception& e) {
        out.error = e.what();
    }
    return out;
}

TEST(TJPEGImage, DecodeRowsGivesDecodeTosPixelsAndErrors) {
    auto cutShort = ReadWholeFile(test::TestPhoto("camera-le/olympus_c960.jpg"));
    cutShort.resize(cutShort.size() * 2 / 3);
    const samples::TBytes progressive = samples::Encode({.width = 173, .height = 91, .progressive = true});
    // No case states its expected outcome; DecodeTo sets it, and DecodeRows must match it. A file
    // that starts to fail or to succeed in both ways alike therefore goes unnoticed here.
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"baseline, odd size", test::EncodeBaseline(test::PatternBitmap(101, 67))},
        {"progressive", progressive},
        {"greyscale", samples::Encode({.width = 64, .height = 40, .components = 1})},
        {"cut short", cutShort},
        {"too many scans", samples::WithLastScanRepeated(progressive, 1500)},
        {"CMYK", samples::Encode({.width = 40, .height = 30, .components = 4})},
        {"not a JPEG", {'B', 'M'}},
    };
    for (const auto& [what, bytes] : files) {
        const TRowsDecoded whole = DecodedWhole(bytes);
        // The 67 rows of the first file divide by neither 7 nor 16 (remainders 4 and 3), so some
        // batch has to be smaller than the room offered.
        for (const int rowsAtOnce : {1, 7, 16}) {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(rowsAtOnce) + " rows at once");
            const TRowsDecoded inRows = DecodedInRows(bytes, rowsAtOnce);
            EXPECT_EQ(inRows.error, whole.error);
            // After an error the bitmaps are not comparable: the one filled by rows may hold a
            // partial picture, so only the texts count.
            if (whole.error == "no error") {
                EXPECT_TRUE(inRows.bitmap == whole.bitmap);
            }
        }
    }
}

}  // namespace
}  // namespace galerie
