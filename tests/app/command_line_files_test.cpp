// Photographs named on the window program's command line join the list as the open
// dialog's files do; nothing else is taken, and without them nothing changes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <QDir>

#include "app/command_line_files.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "test_form.h"

namespace galerie::test {
namespace {

namespace fs = std::filesystem;

QString Q(const std::string& text) { return QString::fromStdString(text); }

const char* const kPhoto = "camera-be/canon_powershot_s330.jpg";

TEST(JpegFilesOf, KeepsExistingJpegFilesAsFullPathsInOrder) {
    TempDir dir;
    struct TCase {
        const char* name;
        bool taken;
    };
    const TCase cases[] = {
        {"b.jpg", true},  {"a.JPG", true},  {"c.jpeg", true},     {"d.JPEG", true},   {"e.jpe", true},
        {"f.jfif", true}, {"g.png", false}, {"h.jpg.txt", false}, {"jpg", false},     {"i.heic", true},
        {"j.HEIF", true}, {"k.hif", true},  {"l.avif", true},     {"m.heics", false},
    };
    QStringList arguments, expected;
    for (const TCase& c : cases) {
        fs::copy_file(TestPhoto(kPhoto), dir.File(c.name));
        arguments << Q(dir.File(c.name));
        if (c.taken) expected << Q(dir.File(c.name));
    }
    fs::create_directory(dir.File("folder.jpg"));
    ASSERT_EQ(::mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0);
    arguments << Q(dir.File("folder.jpg")) << Q(dir.File("pipe.jpg")) << Q(dir.File("missing.jpg")) << "";
    EXPECT_EQ(JpegFilesOf(arguments), expected);
}

TEST(JpegFilesOf, RelativePathsBecomeFullPaths) {
    TempDir dir;
    fs::copy_file(TestPhoto(kPhoto), dir.File("x.jpg"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(dir.Path().string())));
    const QStringList files = JpegFilesOf({"x.jpg", "./x.jpg"});
    QDir::setCurrent(before);
    EXPECT_EQ(files, QStringList({Q(dir.File("x.jpg")), Q(dir.File("x.jpg"))}));
}

TEST(Form1AddCommandLineFiles, AppendsAfterTheRowsAndPreviewsTheFirstRow) {
    TTestForm form;
    form.openFilesAnswers.push_back({Q(TestPhoto(kPhoto))});
    form.Button1Click();
    form.Image1.clear();
    const QString photo = Q(TestPhoto(kPhoto));
    form.AddCommandLineFiles({photo, "/no/such/file.jpg", photo});
    EXPECT_EQ(form.Rows(), QStringList({photo, photo, photo}));
    EXPECT_EQ(form.Label11.text(), "3");
    EXPECT_FALSE(form.Image1.pixmap().isNull());
}

TEST(Form1AddCommandLineFiles, WithoutJpegFilesNothingChanges) {
    TTestForm form;
    form.AddCommandLineFiles({});
    form.AddCommandLineFiles({"/no/such/file.jpg", "notes.txt"});
    EXPECT_EQ(form.ListBox1.count(), 0);
    EXPECT_FALSE(form.Button2.isEnabled());
    EXPECT_FALSE(form.Button3.isEnabled());
    EXPECT_FALSE(form.Label10.isVisibleTo(&form));
    EXPECT_EQ(form.Label11.text(), "");
    EXPECT_TRUE(form.Image1.pixmap().isNull());
}

TEST(Form1AddCommandLineFiles, FillsAnEmptyListAndEnablesTheCommands) {
    TTestForm form;
    const QString photo = Q(TestPhoto(kPhoto));
    form.AddCommandLineFiles({photo});
    EXPECT_EQ(form.Rows(), QStringList({photo}));
    EXPECT_TRUE(form.Button2.isEnabled());
    EXPECT_TRUE(form.Button3.isEnabled());
    EXPECT_TRUE(form.Label10.isVisibleTo(&form));
    EXPECT_EQ(form.Label11.text(), "1");
    EXPECT_FALSE(form.Image1.pixmap().isNull());
    EXPECT_TRUE(form.boxes.empty());
}

}  // namespace
}  // namespace galerie::test
