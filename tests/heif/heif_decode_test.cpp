// HEIF photographs inside the process: recognition by brand, the decode against the JPEG
// it was made from, the turn of the file's own boxes, the EXIF record, the ICC profile or
// nclx colour description libheif hands over, and damaged files.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/colour_profiles.h"
#include "common/temp_dir.h"
#include "exif/exif.h"
#include "gallery/exif_jpeg_fixture.h"
#include "heif/heif_fixtures.h"
#include "platform/errors.h"
#include "platform/failure_reasons.h"
#include "platform/heif_image.h"
#include "platform/icc_profile.h"

namespace galerie {
namespace {

using test::TBytes;

// The bytes of an ftyp box with these brands (major first, then the compatible ones).
TBytes FtypBox(const std::vector<std::string>& brands) {
    TBytes box(8);
    std::memcpy(box.data() + 4, "ftyp", 4);
    for (std::size_t i = 0; i < brands.size(); ++i) {
        box.insert(box.end(), brands[i].begin(), brands[i].end());
        if (i == 0) box.insert(box.end(), 4, 0);  // the minor version
    }
    test::PutBig32(box, 0, static_cast<std::uint32_t>(box.size()));
    box.resize(box.size() + 16, 0);  // what follows the box
    return box;
}

struct TBrandCase {
    const char* name;
    std::vector<std::string> brands;
    bool heif;
};

class BrandRecognition : public ::testing::TestWithParam<TBrandCase> {};

TEST_P(BrandRecognition, TellsHeifFromOtherFilesByTheFtypBrands) {
    EXPECT_EQ(IsHeifPhotograph(FtypBox(GetParam().brands)), GetParam().heif);
}

INSTANTIATE_TEST_SUITE_P(
    Brands, BrandRecognition,
    ::testing::Values(TBrandCase{"heic", {"heic", "mif1", "heic"}, true}, TBrandCase{"heix", {"heix"}, true},
                      TBrandCase{"hevc_sequence", {"hevc", "msf1"}, true}, TBrandCase{"heim", {"heim"}, true},
                      TBrandCase{"heis", {"heis"}, true}, TBrandCase{"mif1_major", {"mif1", "miaf"}, true},
                      TBrandCase{"msf1_major", {"msf1"}, true}, TBrandCase{"avif", {"avif", "mif1", "miaf"}, true},
                      TBrandCase{"avis", {"avis", "msf1"}, true},
                      TBrandCase{"heic_only_compatible", {"isom", "mp41", "heic"}, true},
                      TBrandCase{"mp4_video", {"isom", "iso2", "mp41"}, false},
                      TBrandCase{"quicktime", {"qt  ", "qt  "}, false}, TBrandCase{"miaf_alone", {"miaf"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrandRecognitionShapes, RefusesWhatIsNoFtypBox) {
    const TBytes jpeg = test::EncodeBaseline(test::FlatBitmap(8, 8, 1, 2, 3));
    EXPECT_FALSE(IsHeifPhotograph(jpeg));
    TBytes heic = FtypBox({"heic", "mif1"});
    EXPECT_FALSE(IsHeifPhotograph(test::Truncated(heic, 15))) << "cut before the major brand is whole";
    TBytes renamed = heic;
    std::memcpy(renamed.data() + 4, "free", 4);
    EXPECT_FALSE(IsHeifPhotograph(renamed)) << "a box of another type";
    test::PutBig32(heic, 0, 12);
    EXPECT_FALSE(IsHeifPhotograph(heic)) << "a box too short for its major brand";
    // A compatible brand past the box's declared end is not the box's.
    TBytes shortened = FtypBox({"isom", "heic"});
    test::PutBig32(shortened, 0, 16);
    EXPECT_FALSE(IsHeifPhotograph(shortened));
}

constexpr int kWidth = test::kTwinWidth;
constexpr int kHeight = test::kTwinHeight;
constexpr const char* kDate = test::kTwinDate;

// Largest difference of a channel between a twin's decode and its JPEG's: heif-enc codes
// the JPEG's decoded pixels again at quality 90 with the chroma at half resolution (and
// AV1 or HEVC round their YCbCr conversion on their own): on this smooth picture that
// changes a channel by a few levels; 12 leaves room for the codec versions while a wrong
// channel order, turn or colour conversion is off by tens.
constexpr int kTwinBound = 12;

// The twins, encoded once for the suite.
class HeifDecode : public test::HeifTwinsTest {};

TEST_F(HeifDecode, HeicAndAvifDecodeCloseToTheirJpeg) {
    const TRgbBitmap jpeg = test::DecodeFile(Path("plain.jpg"));
    for (const char* twin : {"plain.heic", "plain.avif"}) {
        SCOPED_TRACE(twin);
        const TRgbBitmap decoded = test::DecodeFile(Path(twin));
        const int difference = test::LargestDifference(decoded, jpeg);
        EXPECT_GE(difference, 0) << "sizes differ: " << decoded.Width() << " x " << decoded.Height();
        EXPECT_LE(difference, kTwinBound);
    }
}

// A 10-bit HEIC (heif-enc makes one from a 16-bit PNG) decodes to the 8 bits of each
// 16-bit value's high byte, within the twins' bound.
TEST_F(HeifDecode, TenBitImagesDecodeToEightBits) {
    QImage deep(kWidth, kHeight, QImage::Format_RGBX64);
    TRgbBitmap expected(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgba64 colour = QRgba64::fromRgba64(static_cast<quint16>(600 * x), static_cast<quint16>(900 * y),
                                                       static_cast<quint16>(30000 + 200 * (x - y)), 65535);
            deep.setPixelColor(x, y, QColor(colour));
            std::uint8_t* pixel = expected.ScanLine(y) + x * 3;
            pixel[0] = static_cast<std::uint8_t>(std::lround(colour.blue() / 257.0));
            pixel[1] = static_cast<std::uint8_t>(std::lround(colour.green() / 257.0));
            pixel[2] = static_cast<std::uint8_t>(std::lround(colour.red() / 257.0));
        }
    test::TempDir dir;
    ASSERT_TRUE(deep.save(QString::fromStdString(dir.File("deep.png")), "PNG"));
    ASSERT_EQ(ReadWholeFile(dir.File("deep.png")).at(24), 16) << "the PNG header's bit depth";
    test::EncodeHeifTwin(dir.File("deep.png"), dir.File("deep.heic"), {"-b", "10"});
    EXPECT_LE(test::LargestDifference(test::DecodeFile(dir.File("deep.heic")), expected), kTwinBound);
}

TEST_F(HeifDecode, RowsAreThePixelsOfTheWholeDecode) {
    TJPEGImage heic;
    heic.LoadFromFile(Path("plain.heic"));
    TRgbBitmap whole;
    heic.DecodeTo(whole);
    TRgbBitmap rows(heic.Width(), heic.Height());
    constexpr int kAtOnce = 5;  // not a divisor of the height: the last block is short
    std::vector<std::vector<std::uint8_t>> buffers(kAtOnce, std::vector<std::uint8_t>(heic.Width() * 3));
    std::vector<std::uint8_t*> pointers;
    for (auto& buffer : buffers) pointers.push_back(buffer.data());
    int next = 0;
    heic.DecodeRows(pointers.data(), kAtOnce, [&](int count) {
        ASSERT_LE(next + count, heic.Height());
        for (int i = 0; i < count; ++i, ++next) std::memcpy(rows.ScanLine(next), buffers[i].data(), buffers[i].size());
    });
    EXPECT_EQ(next, heic.Height());
    EXPECT_EQ(test::LargestDifference(rows, whole), 0);
}

TEST_F(HeifDecode, SizeIsReadBeforeDecodingAndTheLimitRefusesIt) {
    TJPEGImage heic;
    heic.LoadFromFile(Path("plain.heic"));
    EXPECT_EQ(heic.Width(), kWidth);
    EXPECT_EQ(heic.Height(), kHeight);
    EXPECT_FALSE(heic.ProgressiveEncoding());

    TJPEGImage limited;
    limited.SetMaxPixels(kWidth * kHeight - 1);
    try {
        limited.LoadFromBytes(ReadWholeFile(Path("plain.heic")));
        FAIL() << "loaded above the pixel limit";
    } catch (const EImageTooLarge& error) {
        EXPECT_STREQ(error.what(), "Image too large (96 x 64 pixels)");
    }
}

TEST_F(HeifDecode, TheFilesOwnTurnIsAppliedOnce) {
    const TRgbBitmap upright = test::DecodeFile(Path("plain.jpg"));
    const TRgbBitmap turned = test::DecodeFile(Path("turned.heic"));
    EXPECT_LE(test::LargestDifference(turned, upright), kTwinBound);
    // The record still says 6, for anyone who reads it, but marks itself as a HEIF's.
    TExif exif;
    exif.ReadFromFile(Path("turned.heic"));
    EXPECT_EQ(exif.Orientation, 6);
    EXPECT_TRUE(exif.InHeif);
}

TEST_F(HeifDecode, ExifRecordIsTheJpegTwinsOne) {
    struct TCase {
        const char* jpeg;
        const char* heif;
    };
    for (const TCase& c : {TCase{"dated.jpg", "dated.heic"}, TCase{"sideways.jpg", "sideways.heic"},
                           TCase{"plain.jpg", "plain.heic"}, TCase{"plain.jpg", "plain.avif"}}) {
        SCOPED_TRACE(c.heif);
        TExif fromJpeg, fromHeif;
        fromJpeg.ReadFromFile(Path(c.jpeg));
        fromHeif.ReadFromFile(Path(c.heif));
        EXPECT_EQ(fromHeif.HasExif, fromJpeg.HasExif);
        EXPECT_EQ(fromHeif.DateTime, fromJpeg.DateTime);
        EXPECT_EQ(fromHeif.Orientation, fromJpeg.Orientation);
        EXPECT_EQ(fromHeif.BigEndian, fromJpeg.BigEndian);
        EXPECT_EQ(fromHeif.InHeif, fromHeif.HasExif);
        EXPECT_FALSE(fromJpeg.InHeif);
    }
    TExif dated;
    dated.ReadFromFile(Path("dated.heic"));
    EXPECT_EQ(dated.DateTime, kDate);
}

TEST_F(HeifDecode, IccProfileComesFromTheFileWhole) {
    const TIccProfileRead fromJpeg = ReadIccProfileOfFile(Path("p3.jpg"));
    ASSERT_EQ(fromJpeg.state, TIccProfileState::Present);
    for (const TIccProfileRead& fromHeif :
         {ReadIccProfileOfFile(Path("p3.heic")), ReadIccProfile(ReadWholeFile(Path("p3.heic")))}) {
        EXPECT_EQ(fromHeif.state, TIccProfileState::Present);
        EXPECT_EQ(fromHeif.bytes, fromJpeg.bytes);
        EXPECT_EQ(fromHeif.components, 3);
    }
    EXPECT_EQ(ReadIccProfileOfFile(Path("plain.heic")).state, TIccProfileState::Absent);
}

// A file without an ICC profile hands over its nclx code points with libheif's
// chromaticities for them, which become a profile; sRGB's code points become none.
TEST_F(HeifDecode, NclxDescriptionBecomesAProfile) {
    const THeifColours p3 = HeifColours(ReadWholeFile(Path("p3-nclx.avif")));
    EXPECT_TRUE(p3.icc.empty());
    ASSERT_TRUE(p3.nclx.has_value());
    EXPECT_EQ(p3.nclx->primaries, 12);
    EXPECT_EQ(p3.nclx->transfer, 13);
    const std::pair<TChromaticity, TChromaticity> points[] = {{p3.nclx->red, {0.680, 0.320}},
                                                              {p3.nclx->green, {0.265, 0.690}},
                                                              {p3.nclx->blue, {0.150, 0.060}},
                                                              {p3.nclx->white, {0.3127, 0.3290}}};
    for (const auto& [got, want] : points) {
        EXPECT_NEAR(got.x, want.x, 1e-6);
        EXPECT_NEAR(got.y, want.y, 1e-6);
    }
    // Unspecified primaries are BT.709's; their transfer unspecified too, they are sRGB's.
    const THeifColours unspecified = HeifColours(ReadWholeFile(Path("bands.avif")));
    ASSERT_TRUE(unspecified.nclx.has_value());
    EXPECT_EQ(unspecified.nclx->primaries, 2);
    EXPECT_NEAR(unspecified.nclx->red.x, 0.64, 1e-6);
    // A file with an ICC profile gives that alone.
    const THeifColours tagged = HeifColours(ReadWholeFile(Path("p3.heic")));
    EXPECT_FALSE(tagged.icc.empty());
    EXPECT_FALSE(tagged.nclx.has_value());

    const TIccProfileRead read = ReadIccProfileOfFile(Path("p3-nclx.avif"));
    EXPECT_EQ(read.state, TIccProfileState::Described);
    EXPECT_FALSE(read.bytes.empty());
    EXPECT_EQ(read.damage, "");
    EXPECT_EQ(read.components, 3);
    EXPECT_EQ(ReadIccProfile(ReadWholeFile(Path("p3-nclx.avif"))).bytes, read.bytes) << "the same bytes each time";
    for (const char* srgb : {"srgb-nclx.avif", "bands.avif"})
        EXPECT_EQ(ReadIccProfileOfFile(Path(srgb)).state, TIccProfileState::Absent) << srgb;
}

// A damaged file fails with a message that has a Czech reason, and never crashes (the
// sanitizer build runs this too).
TEST_F(HeifDecode, DamagedFilesFailWithAReason) {
    const TBytes heic = ReadWholeFile(Path("plain.heic"));
    struct TCase {
        std::string name;
        TBytes bytes;
    };
    std::vector<TCase> cases;
    for (std::size_t length : {std::size_t{20}, std::size_t{40}, std::size_t{120}, std::size_t{300}, heic.size() / 2,
                               heic.size() - 10, heic.size() - 1})
        cases.push_back({"cut at " + std::to_string(length), test::Truncated(heic, length)});
    cases.push_back({"foreign brands", test::WithForeignBrands(heic)});
    cases.push_back({"huge declared size", test::WithDeclaredSize(heic, 60000, 60000)});
    cases.push_back({"declared size above the pixel limit", test::WithDeclaredSize(heic, 30000, 30000)});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TJPEGImage image;
            image.LoadFromBytes(c.bytes);
            TRgbBitmap bitmap;
            image.DecodeTo(bitmap);
            FAIL() << "decoded " << bitmap.Width() << " x " << bitmap.Height();
        } catch (const Exception& error) {
            EXPECT_FALSE(CzechReason(error.what()).empty()) << error.what();
        }
        // The EXIF reader and the profile reader pass over what they cannot read.
        test::TempDir dir;
        WriteWholeFile(dir.File("damaged.heic"), c.bytes);
        TExif exif;
        EXPECT_NO_THROW(exif.ReadFromFile(dir.File("damaged.heic")));
        EXPECT_NO_THROW(ReadIccProfileOfFile(dir.File("damaged.heic")));
    }
}

struct TReasonCase {
    const char* message;
    const char* reason;
};

class HeifReasons : public ::testing::TestWithParam<TReasonCase> {};

TEST_P(HeifReasons, EachMessageHasItsCzechReason) { EXPECT_EQ(CzechReason(GetParam().message), GetParam().reason); }

INSTANTIATE_TEST_SUITE_P(
    Messages, HeifReasons,
    ::testing::Values(
        TReasonCase{"HEIF error #2.100", "poškozená data HEIF: soubor je useknutý"},
        TReasonCase{"HEIF error #2.104", "poškozená data HEIF: chybí popis obrázku (soubor je nejspíš useknutý)"},
        TReasonCase{"HEIF error #6.1000", "obrázek je příliš velký"},
        TReasonCase{"HEIF error #4.3000", "nepodporovaný druh HEIF: program nezná jeho kodek"},
        TReasonCase{"HEIF error #7.0", "poškozená data HEIF: obrazová data nelze dekódovat"},
        TReasonCase{"HEIF error #2.118", "poškozená data HEIF: chybná stavba souboru"},
        TReasonCase{"HEIF error #9.0", "soubor HEIF je poškozený nebo v podobě, kterou program neumí číst"},
        TReasonCase{"HEIF error #2", "soubor HEIF je poškozený nebo v podobě, kterou program neumí číst"},
        TReasonCase{"HEIF error #2.100 and more",
                    "soubor HEIF je poškozený nebo v podobě, kterou program neumí číst"}));

}  // namespace
}  // namespace galerie
