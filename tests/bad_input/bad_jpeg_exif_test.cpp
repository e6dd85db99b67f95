// The EXIF reader on every malformed file: values or its I/O error, the file closed, no
// text longer than the file.
#include <gtest/gtest.h>

#include "bad_input/malformed_jpegs.h"
#include "common/temp_dir.h"
#include "exif/exif.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

class MalformedExif : public ::testing::TestWithParam<test::TMalformedJpeg> {};

TEST_P(MalformedExif, ValuesOrTheReadersError) {
    const test::TMalformedJpeg& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.File(c.name);
    WriteWholeFile(path, c.bytes);
    TExif exif;
    try {
        exif.ReadFromFile(path);
        EXPECT_FALSE(c.exifError) << "expected " << *c.exifError;
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), c.exifError.value_or("no error"));
    }
    EXPECT_EQ(exif.SourceFile, nullptr);
    for (const std::string* text :
         {&exif.ImageDescription, &exif.Make, &exif.Model, &exif.DateTime, &exif.Software, &exif.Artist,
          &exif.Copyright, &exif.UserComment, &exif.DateTimeOriginal, &exif.DateTimeDigitized})
        EXPECT_LE(text->size(), c.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Files, MalformedExif, ::testing::ValuesIn(test::MalformedJpegs()),
                         [](const auto& info) { return test::TestName(info.param); });

}  // namespace
}  // namespace galerie
