// Generation through the window: a whole run on real photographs, a stop pressed while the
// run pumps, the window closed while it pumps, a setting changed while it pumps, and an
// error left in the error box with the failed photograph's row selected.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>

#include "app/preview_picture.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "fuzz/jpeg_samples.h"
#include "isolated_process_environment.h"
#include "platform/files.h"
#include "platform/jpeg_image.h"
#include "test_form.h"

namespace galerie::test {
namespace {

// The form set up for a run of two small photographs into a fresh folder.
struct RunFixture : ::testing::Test {
    TempDir dir;
    TTestForm form;
    std::string out;

    void SetUp() override {
        out = dir.Slash() + "galerie/";
        form.Edit1.setText(QString::fromStdString(out));
        form.show();
        form.SetRows({QString::fromStdString(TestPhoto("camera-be/canon_powershot_s330.jpg")),
                      QString::fromStdString(TestPhoto("camera-le/sony_cybershot_3.jpg"))});
    }

    // Calls `act` once, from the first pump that finds the run converting photographs:
    // a queued event, as the user's own input would be.
    void WhenRunning(std::function<void()> act) {
        auto* timer = new QTimer(&form);  // owned by the form
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, &form, [this, timer, act] {
            if (form.Button2.text() != "Zastavit") return;
            timer->stop();
            act();
        });
        timer->start();
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(out + name); }
};

TEST_F(RunFixture, WholeRunWritesTheGalleryAndSaysSo) {
    form.Button2.click();
    for (const char* name : {"obr/001_nahled.jpg", "obr/001.jpg", "obr/002_nahled.jpg", "obr/002.jpg", "index.htm"})
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(form.Button2.text(), "Generovat");
    EXPECT_EQ(form.ProgressBar1.Max(), 1);
    EXPECT_EQ(form.ProgressBar1.Position(), 1);
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Information);
    EXPECT_EQ(form.boxes[0].text, "  Galerie je vytvořena.");
    EXPECT_EQ(form.boxes[0].caption, "app_tests");
}

TEST_F(RunFixture, StopPressedWhileTheRunPumpsEndsItSilently) {
    WhenRunning([this] { form.Button2.click(); });
    form.Button2.click();
    EXPECT_EQ(form.Button2.text(), "Generovat");
    EXPECT_TRUE(form.boxes.empty());
    EXPECT_FALSE(Exists("obr/001.jpg"));
    EXPECT_FALSE(Exists("index.htm"));
    EXPECT_EQ(form.ProgressBar1.Position(), 0);
}

TEST_F(RunFixture, ClosingTheWindowDuringARunStopsItAndThenCloses) {
    bool openWhileUnwinding = false;
    WhenRunning([this, &openWhileUnwinding] {
        form.close();
        openWhileUnwinding = form.isVisible();
    });
    form.Button2.click();
    EXPECT_TRUE(openWhileUnwinding);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Button2.text(), "Generovat");
    EXPECT_TRUE(form.boxes.empty());
    EXPECT_FALSE(Exists("obr/001.jpg"));
    EXPECT_FALSE(Exists("index.htm"));
}

TEST_F(RunFixture, SettingChangedWhileTheRunPumpsAppliesAtItsNextRead) {
    WhenRunning([this] {
        form.Edit4.setText("50");
        form.Edit5.setText("50");
    });
    form.Button2.click();
    ASSERT_TRUE(Exists("obr/001.jpg"));
    TJPEGImage display;
    display.LoadFromFile(out + "obr/001.jpg");
    EXPECT_LE(std::max(display.Width(), display.Height()), 50);
    TJPEGImage preview;
    preview.LoadFromFile(out + "obr/001_nahled.jpg");
    EXPECT_EQ(std::max(preview.Width(), preview.Height()), 120);
}

TEST_F(RunFixture, ErrorGoesToTheErrorBoxAndLeavesZastavit) {
    form.Edit2.setText("abc");
    form.Button2.click();
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
    EXPECT_EQ(form.boxes[0].text, "'abc' is not a valid integer value.");
    EXPECT_EQ(form.Button2.text(), "Zastavit");
    EXPECT_FALSE(Exists("obr/001_nahled.jpg"));
    EXPECT_TRUE(form.ListBox1.selectedItems().isEmpty());  // the settings' fault, no photograph's
}

// [good, bad]: the run ends at the second photograph with its own error, as the box has
// always shown it, and its row is selected so that the preview shows it. The bad one
// decodes well; only its EXIF block is damaged, which the turn reads while converting it
// and the page reads for its date caption.
TEST_F(RunFixture, ErrorSelectsTheRowOfThePhotographThatFailed) {
    const std::string bad = dir.File("damaged-exif.jpg");
    WriteWholeFile(bad, samples::WithSegmentAfterSoi(samples::Encode({.width = 40, .height = 30}), 0xE1,
                                                     samples::ExifOffsetsPastTheEnd()));
    const QImage badPreview = LoadPreviewPicture(bad);
    struct TCase {
        const char* stage;
        bool rotate;
        bool dates;
    };
    for (const TCase c : {TCase{"conversion", true, false}, TCase{"page", false, true}}) {
        SCOPED_TRACE(c.stage);
        form.boxes.clear();
        form.SetRows(
            {QString::fromStdString(TestPhoto("camera-be/canon_powershot_s330.jpg")), QString::fromStdString(bad)});
        form.ListBox1.setCurrentRow(0);  // previews the good one
        ASSERT_NE(form.Image1.pixmap().toImage(), QPixmap::fromImage(badPreview).toImage());
        form.Button2.setText("Generovat");
        form.CheckBox2.setChecked(c.rotate);
        form.CheckBox1.setChecked(c.dates);
        form.Button2.click();
        ASSERT_EQ(form.boxes.size(), 1u);
        EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
        EXPECT_EQ(form.boxes[0].text, "Read beyond end of file.");
        EXPECT_EQ(form.Button2.text(), "Zastavit");
        EXPECT_EQ(form.ListBox1.currentRow(), 1);
        ASSERT_EQ(form.ListBox1.selectedItems().size(), 1);
        EXPECT_EQ(form.ListBox1.selectedItems().front()->text(), QString::fromStdString(bad));
        EXPECT_EQ(form.Image1.pixmap().toImage(), QPixmap::fromImage(badPreview).toImage());
        EXPECT_FALSE(Exists("index.htm"));
    }
}

// A photograph that cannot even be previewed: its row is selected, the old picture stays,
// and the run's error is the only box.
TEST_F(RunFixture, ErrorOnAPhotographThatCannotBePreviewedSelectsItsRowAndShowsOneBox) {
    const std::string bad = dir.File("not-a-photograph.jpg");
    WriteWholeFile(bad, {'n', 'o', 't'});
    form.SetRows(
        {QString::fromStdString(TestPhoto("camera-be/canon_powershot_s330.jpg")), QString::fromStdString(bad)});
    form.ListBox1.setCurrentRow(0);
    const QImage before = form.Image1.pixmap().toImage();
    ASSERT_FALSE(before.isNull());
    form.Button2.click();
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
    EXPECT_EQ(form.boxes[0].text, "JPEG error #53.");
    EXPECT_EQ(form.ListBox1.currentRow(), 1);
    EXPECT_EQ(form.Image1.pixmap().toImage(), before);
}

// The modern theme's text needs nothing of the window: its two files pasted whole into the
// two text boxes give the header and footer that galerie-cli --theme modern writes, byte for
// byte. The window has no theme setting, so its cells stay the classic ones, whose links the
// theme's script understands as well.
TEST_F(RunFixture, ThemeFilesPastedIntoTheTextBoxesGiveTheCommandLinesModernHeaderAndFooter) {
    auto themeText = [](const char* file) {
        const auto bytes = ReadWholeFile(std::string(GALERIE_THEMES_SOURCE_DIR) + "/modern/" + file);
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    };
    form.Memo1.setPlainText(themeText("header.htm"));
    form.Memo2.setPlainText(themeText("footer.htm"));
    form.Button2.click();
    ASSERT_EQ(form.boxes.size(), 1u);
    ASSERT_EQ(form.boxes[0].kind, TMessageBoxKind::Information) << form.boxes[0].text;

    QStringList args = {"-q", "--theme", "modern", "-o", QString::fromStdString(dir.Slash() + "cli")};
    for (const QString& row : form.Rows()) args << row;
    QProcess cli;
    cli.setProcessEnvironment(IsolatedProcessEnvironment(dir));
    cli.start(GALERIE_CLI_PATH, args);
    ASSERT_TRUE(cli.waitForFinished(120000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const auto windowBytes = ReadWholeFile(out + "index.htm"), cliBytes = ReadWholeFile(dir.Slash() + "cli/index.htm");
    const std::string windowPage(windowBytes.begin(), windowBytes.end()), cliPage(cliBytes.begin(), cliBytes.end());
    // The page up to the table's first row, the table, and the page after its last row.
    auto parts = [](const std::string& page) {
        const auto start = page.find("\r\n<TR>\r\n"), end = page.rfind("</TR>\r\n");
        if (start == std::string::npos || end == std::string::npos) return std::vector<std::string>{page};
        return std::vector<std::string>{page.substr(0, start), page.substr(start, end + 7 - start),
                                        page.substr(end + 7)};
    };
    const auto windowParts = parts(windowPage), cliParts = parts(cliPage);
    ASSERT_EQ(windowParts.size(), 3u);
    ASSERT_EQ(cliParts.size(), 3u);
    EXPECT_EQ(windowParts[0], cliParts[0]);
    EXPECT_EQ(windowParts[2], cliParts[2]);
    EXPECT_NE(windowParts[1].find("<a href=\"javascript:display('obr/001.jpg')\">"), std::string::npos);
    EXPECT_NE(cliParts[1].find("<a href=obr/001.jpg "), std::string::npos);
    EXPECT_EQ(windowPage.substr(0, 17), "<!DOCTYPE html>\r\n");
}

}  // namespace
}  // namespace galerie::test
