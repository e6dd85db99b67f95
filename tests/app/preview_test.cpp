// The preview: picture kinds by extension, and failures that keep the old picture.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QImage>

#include "app/preview_picture.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "heif/heif_fixtures.h"
#include "platform/files.h"
#include "test_form.h"

namespace galerie::test {
namespace {

// A copy of a small test photograph under another name.
std::string CopyPhoto(const TempDir& dir, const std::string& name) {
    const std::string path = dir.File(name);
    // The bytes stay a good JPEG whatever ending `name` has, so a refusal of the copy can only
    // come from its name. The copy throws when the target exists, so a name serves once per
    // folder.
    std::filesystem::copy_file(TestPhoto("camera-be/canon_powershot_s330.jpg"), path);
    return path;
}

// Gives the message LoadPreview throws, or "no error" when it succeeds, which then fails the
// caller's comparison readably. Only Exception is caught; another type would leave the function
// and fail the test.
std::string ErrorOf(TTestForm& form, const std::string& path) {
    try {
        form.LoadPreview(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(PreviewPicture, ExtensionPicksTheKindWithoutRegardToCase) {
    TempDir dir;
    const QImage upper = LoadPreviewPicture(CopyPhoto(dir, "PHOTO.JPG"));
    const QImage jpeg = LoadPreviewPicture(CopyPhoto(dir, "photo.jpeg"));
    EXPECT_FALSE(upper.isNull());
    // Both files hold the same bytes, so equal pictures show that neither the capitals nor the
    // longer ending changes the decoding.
    EXPECT_EQ(upper, jpeg);

    // 35 x 39 pixels that say where they came from, through JPEG: corners differ.
    WriteWholeFile(dir.File("odd.jpg"), EncodeBaseline(PatternBitmap(35, 39)));
    // JPEG codes blocks of 8 x 8, and neither side is a multiple of 8: 35 = 4 * 8 + 3 and 39 = 4 *
    // 8 + 7. The size shows that the padding of the last blocks is cut off, and pixel (34, 38)
    // lies in such a partial block.
    const QImage odd = LoadPreviewPicture(dir.File("odd.jpg"));
    EXPECT_EQ(odd.size(), QSize(35, 39));
    EXPECT_NE(odd.pixel(0, 0), odd.pixel(34, 38));

    QImage small(7, 5, QImage::Format_RGB32);
    small.fill(QColor(10, 200, 30));
    ASSERT_TRUE(small.save(QString::fromStdString(dir.File("small.BMP")), "BMP"));
    const QImage bmp = LoadPreviewPicture(dir.File("small.BMP"));
    EXPECT_EQ(bmp.size(), QSize(7, 5));
    // BMP keeps colours exactly, so this can ask for equality, where a JPEG would need a
    // tolerance.
    EXPECT_EQ(QColor(bmp.pixel(3, 2)), QColor(10, 200, 30));
}

// HEIC and AVIF rows preview through the same decoder as the run, by their contents: a
// JPEG named .heic previews as well.
TEST(PreviewPicture, HeifEndingsPreviewTheirPhotograph) {
    if (HeifEncPath().empty()) GTEST_SKIP() << kNoHeifEnc;
    TempDir dir;
    WriteWholeFile(dir.File("odd.jpg"), EncodeBaseline(SmoothPicture(35, 39)));
    // The twins are encoded from this very file, so its decoded picture is the reference for their
    // corners.
    const QImage jpeg = LoadPreviewPicture(dir.File("odd.jpg"));
    EncodeHeifTwin(dir.File("odd.jpg"), dir.File("odd.heic"));
    EncodeHeifTwin(dir.File("odd.jpg"), dir.File("odd.avif"));
    // HEIC contents get the .HIF ending and AVIF contents the .heif one, so the ending cannot tell
    // the decoder which coding it meets.
    std::filesystem::copy_file(dir.File("odd.heic"), dir.File("ODD.HIF"));
    std::filesystem::copy_file(dir.File("odd.avif"), dir.File("odd.heif"));
    std::filesystem::copy_file(dir.File("odd.jpg"), dir.File("jpeg-inside.heic"));
    for (const char* name : {"odd.heic", "odd.avif", "ODD.HIF", "odd.heif", "jpeg-inside.heic"}) {
        const QImage heif = LoadPreviewPicture(dir.File(name));
        // Stops here on a wrong size, since pixel (34, 38) below must exist.
        ASSERT_EQ(heif.size(), QSize(35, 39)) << name;
        // The top left and bottom right corners, within the twins' small coding difference.
        for (const QPoint at : {QPoint(0, 0), QPoint(34, 38)}) {
            const QColor a(heif.pixel(at)), b(jpeg.pixel(at));
            // The limit is on the sum over the three channels: 8 + 8 + 8 passes, a single channel
            // 25 off does not.
            EXPECT_LE(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 24)
                << name;
        }
    }
}

TEST(Form1Preview, FailuresKeepTheOldPicture) {
    TempDir dir;
    TTestForm form;
    form.LoadPreview(CopyPhoto(dir, "good.jpg"));
    // The key is 0 for an empty pixmap and differs for one made anew, even with equal pixels. That
    // matters for photo.png, which holds the same photograph as good.jpg: comparing pixels would
    // not notice a replacement.
    const qint64 picture = form.Image1.pixmap().cacheKey();
    ASSERT_NE(picture, 0);

    const std::string png = CopyPhoto(dir, "photo.png");  // what the dialog takes when typed in
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the preview reads it.
    std::ofstream(dir.File("damaged.jpg"), std::ios::binary) << "not a JPEG at all";
    std::ofstream(dir.File("drawing.wmf"), std::ios::binary) << "metafile";
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {png, "Unknown picture file extension (.png)"},
        {dir.File("damaged.jpg"), "JPEG error #53"},
        {dir.File("missing.jpg"), "Cannot open file \"" + dir.File("missing.jpg") + "\". No such file or directory"},
        {dir.File("drawing.wmf"), "Metafile pictures cannot be shown on this system"},
    };
    // The form is not reset between cases, so the first picture has to outlast all four failures
    // in a row.
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(form, c.path), c.message);
        EXPECT_EQ(form.Image1.pixmap().cacheKey(), picture) << c.path;
    }
}

TEST(Form1ListBox1Click, PreviewsTheSelectedRowAndReportsFailuresInTheErrorBox) {
    TempDir dir;
    TTestForm form;
    form.SetRows({QString::fromStdString(CopyPhoto(dir, "a.jpg")), QString::fromStdString(CopyPhoto(dir, "b.png"))});
    form.ListBox1.setCurrentRow(0);  // as a click on row 0 does
    EXPECT_FALSE(form.Image1.pixmap().isNull());
    EXPECT_TRUE(form.boxes.empty());

    // The same refusal that LoadPreview throws to its caller must end up in a box here, and the
    // failing row stays in the list.
    form.ListBox1.setCurrentRow(1);
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
    EXPECT_EQ(form.boxes[0].caption, "app_tests");
    EXPECT_EQ(form.boxes[0].text, "Unknown picture file extension (.png)");
    EXPECT_EQ(form.Rows().size(), 2);
}

}  // namespace
}  // namespace galerie::test
