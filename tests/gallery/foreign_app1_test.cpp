// Photographs whose APP1 segment is not Exif (an XMP packet from an editing program, a
// camera maker's own data): the reader finds no EXIF record, and the photograph converts
// with the orientation stage and date captions on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "exif/exif.h"
#include "gallery/exif_jpeg_fixture.h"
#include "gallery/fake_host.h"
#include "gallery/gallery.h"
#include "platform/files.h"

namespace galerie {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A marker segment: the marker, the 2-byte length (which counts itself) and the body.
Bytes Segment(std::uint8_t marker, const std::string& body) {
    const std::size_t length = body.size() + 2;
    Bytes s = {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xFF)};
    s.insert(s.end(), body.begin(), body.end());
    return s;
}

Bytes XmpApp1() {
    return Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
                             "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>");
}

// A segment length of 14, as a camera writes its own data after a 16-byte APP0.
Bytes MakerApp1() { return Segment(0xE1, std::string("\x00\x10\xFF\xFF\xFF\xF0\x7F\x00\x01\x02\x03\x04", 12)); }

// A comment segment of length 7: the segment after it starts at an odd position.
Bytes OddComment() { return Segment(0xFE, "abcde"); }

Bytes ExifApp1WithTurnAndDate() {
    test::ExifFields fields = test::ExifFields::Orientation(6);
    fields.dateTime = "2024:05:06 07:08:09";
    return test::ExifApp1(fields);
}

struct TForeignApp1 {
    const char* what;
    std::size_t at;  // where the segments go: 2 (before the JFIF APP0) or 20 (after it)
    std::vector<Bytes> segments;
    std::size_t app1At;  // the resulting position of the first APP1 marker
};

void PrintTo(const TForeignApp1& c, std::ostream* os) { *os << c.what; }

class ForeignApp1 : public ::testing::TestWithParam<TForeignApp1> {};

TEST_P(ForeignApp1, PhotographHasNoExifAndConverts) {
    const TForeignApp1& c = GetParam();
    test::TempDir dir;
    const std::string source = dir.File("photo.jpg");
    Bytes jpeg = test::EncodeBaseline(test::PatternBitmap(40, 30));
    ASSERT_EQ(jpeg[2], 0xFF);
    ASSERT_EQ(jpeg[3], 0xE0);  // the encoder's JFIF APP0 of length 16 ends at 20
    Bytes inserted;
    for (const Bytes& s : c.segments) inserted.insert(inserted.end(), s.begin(), s.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(c.at), inserted.begin(), inserted.end());
    ASSERT_EQ(jpeg[c.app1At], 0xFF);
    ASSERT_EQ(jpeg[c.app1At + 1], 0xE1);
    WriteWholeFile(source, jpeg);

    TExif exif;
    EXPECT_NO_THROW(exif.ReadFromFile(source));
    EXPECT_FALSE(exif.HasExif);
    EXPECT_EQ(exif.Orientation, 0);
    EXPECT_EQ(exif.DateTime, "");

    test::FakeSettings settings;
    settings.outputFolder = dir.Slash() + "out/";
    settings.imageMaxWidth = settings.imageMaxHeight = "24";
    settings.rotateByExif = true;
    settings.dateCaptions = true;
    test::FakeHost host;
    host.sources = {source};
    TGallery gallery(settings, host);
    EXPECT_NO_THROW(gallery.GenerateOrStop());
    TJPEGImage display;
    display.LoadFromFile(settings.outputFolder + "obr/001.jpg");
    EXPECT_EQ(display.Width(), 24);  // not turned
    EXPECT_EQ(display.Height(), 18);
    EXPECT_TRUE(FileExists(settings.outputFolder + "obr/001_nahled.jpg"));
    const Bytes page = ReadWholeFile(settings.outputFolder + "index.htm");
    EXPECT_NE(std::string(page.begin(), page.end()).find("001_nahled.jpg"), std::string::npos);
    EXPECT_EQ(host.messages, (std::vector<std::string>{kRunCompleteMessage}));
}

INSTANTIATE_TEST_SUITE_P(Segments, ForeignApp1,
                         ::testing::Values(TForeignApp1{"XmpRightAfterStartOfImage", 2, {XmpApp1()}, 2},
                                           TForeignApp1{"XmpAfterApp0", 20, {XmpApp1()}, 20},
                                           TForeignApp1{"XmpAtAnOddPosition", 20, {OddComment(), XmpApp1()}, 29},
                                           TForeignApp1{"MakerSegmentAfterApp0", 20, {MakerApp1()}, 20},
                                           TForeignApp1{
                                               "XmpBeforeAnExifSegment", 2, {XmpApp1(), ExifApp1WithTurnAndDate()}, 2}),
                         [](const ::testing::TestParamInfo<TForeignApp1>& info) { return info.param.what; });

}  // namespace
}  // namespace galerie
