// The open dialog offers every JPEG name ending the window takes otherwise, in a second
// filter entry after the window's own, which stays the one selected, and the HEIC and
// AVIF endings in a third.
#include <gtest/gtest.h>

#include <QDir>

#include "app/command_line_files.h"
#include "app/open_picture_dialog.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace galerie::test {
namespace {

const QString kOwnEntry = QString::fromUtf8("Obrázky (*.jpg)");
const QString kAllEndingsEntry = QStringLiteral("Fotografie JPEG (*.jpg *.jpeg *.jpe *.jfif)");
const QString kHeifEntry = QStringLiteral("Fotografie HEIC a AVIF (*.heic *.heif *.hif *.avif)");

TEST(OpenPictureDialogFilters, TheSecondEntryFollowsTheWindowsOwnWhichStaysSelected) {
    for (int index : {0, 1, 2}) {
        TOpenPictureDialog dialog(nullptr);
        dialog.SetFilter(QString::fromUtf8("Obrázky (*.jpg)|*.jpg"));
        dialog.SetFilterIndex(index);
        EXPECT_EQ(dialog.nameFilters(), QStringList({kOwnEntry, kAllEndingsEntry, kHeifEntry})) << index;
        EXPECT_EQ(dialog.selectedNameFilter(), kOwnEntry) << index;
        EXPECT_EQ(dialog.Filter(), QString::fromUtf8("Obrázky (*.jpg)|*.jpg"));
    }
}

// The second entry shows exactly the JPEG files that a drop or the command line takes.
TEST(OpenPictureDialogFilters, TheSecondEntryMatchesWhatTheCommandLineTakes) {
    TempDir dir;
    const QStringList patterns = QStringList({"*.jpg", "*.jpeg", "*.jpe", "*.jfif"});
    ASSERT_TRUE(kAllEndingsEntry.endsWith("(" + patterns.join(' ') + ")"));
    for (const char* name : {"a.jpg", "b.JPG", "c.jpeg", "d.JPEG", "e.jpe", "f.jfif", "g.png", "h.jpg.txt", "i.jfi"}) {
        WriteWholeFile(dir.File(name), {0xFF, 0xD8});
        const QString path = QString::fromStdString(dir.File(name));
        const bool taken = !JpegFilesOf({path}).isEmpty();
        EXPECT_EQ(QDir::match(patterns, QString::fromUtf8(name)), taken) << name;
    }
}

// With the third, exactly the files that a drop or the command line takes.
TEST(OpenPictureDialogFilters, TheSecondAndThirdEntriesMatchWhatTheCommandLineTakes) {
    TempDir dir;
    const QStringList jpegPatterns = QStringList({"*.jpg", "*.jpeg", "*.jpe", "*.jfif"});
    const QStringList heifPatterns = QStringList({"*.heic", "*.heif", "*.hif", "*.avif"});
    ASSERT_TRUE(kHeifEntry.endsWith("(" + heifPatterns.join(' ') + ")"));
    for (const char* name : {"a.jpg", "b.heic", "c.HEIC", "d.heif", "e.hif", "f.AVIF", "g.heics", "h.avifs",
                             "i.heic.txt", "j.png", "k.hei"}) {
        WriteWholeFile(dir.File(name), {0, 0, 0, 24, 'f', 't', 'y', 'p'});
        const QString path = QString::fromStdString(dir.File(name));
        const bool taken = !JpegFilesOf({path}).isEmpty();
        EXPECT_EQ(QDir::match(jpegPatterns + heifPatterns, QString::fromUtf8(name)), taken) << name;
    }
}

}  // namespace
}  // namespace galerie::test
