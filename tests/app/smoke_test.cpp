// The real program on a virtual X display: it starts, its window appears at its place
// with its size, and a photograph named on its command line is previewed. Skipped where
// Xvfb is not installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStandardPaths>

#include "common/temp_dir.h"
#include "common/testdata.h"
#include "isolated_process_environment.h"

namespace galerie::test {
namespace {

bool HasXvfb() {
    return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

// Starts the program with `arguments`, grabs the screen once the window shows, closes
// the window and returns the picture of the screen (null when that failed).
QImage ScreenOfProgram(const QStringList& arguments) {
    TempDir dir;
    const QString shot = QString::fromStdString(dir.File("screen.png"));
    const QString script = QStringLiteral(
        "shot=$1 grab=$2; shift 2; QT_QPA_PLATFORM=xcb \"$@\" & pid=$!; \"$grab\" --grab-screen \"$shot\"; rc=$?; "
        "kill $pid; wait $pid; exit $rc");
    QProcess process;
    process.setProcessEnvironment(IsolatedProcessEnvironment(dir));
    process.start(QStringLiteral("xvfb-run"),
                  QStringList{"-a", "-s", "-screen 0 1280x800x24", "sh", "-c", script, "sh", shot,
                              QCoreApplication::applicationFilePath(), QStringLiteral(GALERIE_EXECUTABLE)} +
                      arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(shot);
}

// The client area starts at 259, 146 of the screen (no window manager moves it).
constexpr int kClientLeft = 259, kClientTop = 146;

TEST(GalerieProgram, ShowsItsWindowOnAnXDisplay) {
    if (!HasXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    const QImage screen = ScreenOfProgram({});
    ASSERT_FALSE(screen.isNull());
    const QColor black(Qt::black);
    // The client area: 743 x 518 pixels, and the bare screen around it.
    EXPECT_NE(screen.pixelColor(kClientLeft + 3, kClientTop + 3), black);
    EXPECT_NE(screen.pixelColor(kClientLeft + 740, kClientTop + 515), black);
    EXPECT_EQ(screen.pixelColor(kClientLeft - 3, kClientTop + 3), black);
    EXPECT_EQ(screen.pixelColor(kClientLeft + 743 + 3, kClientTop + 200), black);
    EXPECT_EQ(screen.pixelColor(kClientLeft + 200, kClientTop + 518 + 3), black);
}

// The number of colours in a rectangle of the client area.
int ColoursIn(const QImage& screen, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(screen.pixel(kClientLeft + x, kClientTop + y));
    return colours.size();
}

TEST(GalerieProgram, APhotographOnTheCommandLineIsCountedAndPreviewed) {
    if (!HasXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    const QImage bare = ScreenOfProgram({});
    const QImage opened = ScreenOfProgram({QString::fromStdString(TestPhoto("camera-le/olympus_c960.jpg"))});
    ASSERT_FALSE(bare.isNull());
    ASSERT_FALSE(opened.isNull());
    const QRect countHeading(544, 3, 72, 13);  // Label10, shown while the list has rows
    const QRect preview(218, 24, 239, 167);    // Image1 inside Panel1
    EXPECT_EQ(ColoursIn(bare, countHeading), 1);
    EXPECT_GT(ColoursIn(opened, countHeading), 1);
    EXPECT_EQ(ColoursIn(bare, preview), 1);
    EXPECT_GT(ColoursIn(opened, preview), 100);
}

}  // namespace
}  // namespace galerie::test
