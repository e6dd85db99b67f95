// The real program on a virtual X display: it starts, and its window appears at its place
// with its size. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "common/temp_dir.h"

namespace galerie::test {
namespace {

TEST(GalerieProgram, ShowsItsWindowOnAnXDisplay) {
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const QString shot = QString::fromStdString(dir.File("screen.png"));
    // Start the window, grab the screen once it shows, close the window.
    const QString script = QStringLiteral(
        "QT_QPA_PLATFORM=xcb \"$1\" & pid=$!; \"$2\" --grab-screen \"$3\"; rc=$?; kill $pid; wait $pid; exit $rc");
    QProcess process;
    process.start(QStringLiteral("xvfb-run"),
                  {"-a", "-s", "-screen 0 1280x800x24", "sh", "-c", script, "sh", QStringLiteral(GALERIE_EXECUTABLE),
                   QCoreApplication::applicationFilePath(), shot});
    ASSERT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    const QColor black(Qt::black);
    // The client area: 743 x 518 pixels from 259, 146 (no window manager moves it), and
    // the bare screen around it.
    EXPECT_NE(screen.pixelColor(259 + 3, 146 + 3), black);
    EXPECT_NE(screen.pixelColor(259 + 740, 146 + 515), black);
    EXPECT_EQ(screen.pixelColor(259 - 3, 146 + 3), black);
    EXPECT_EQ(screen.pixelColor(259 + 743 + 3, 146 + 200), black);
    EXPECT_EQ(screen.pixelColor(259 + 200, 146 + 518 + 3), black);
}

}  // namespace
}  // namespace galerie::test
