// The real window on a virtual X display: its Galerie menu opens from the menu bar, and
// Aktualizovat, chosen in the open menu with the keyboard, makes the gallery. The test
// starts this program again under xvfb-run (on the X platform), where the second test
// does the work; that one saves the picture of the window with its menu open, the one
// in doc/. Skipped where Xvfb is not installed.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QWindow>

#include "app/main_window.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "test_form.h"

namespace galerie::test {
namespace {

constexpr const char* kShotVariable = "GALERIE_MENU_SHOT";

bool HasXvfb() {
    return !QStandardPaths::findExecutable("xvfb-run").isEmpty() && !QStandardPaths::findExecutable("Xvfb").isEmpty();
}

// Handles events until `done` holds, at most `rounds` times round the event loop.
template <typename Condition>
bool PumpUntil(Condition done, int rounds = 200) {
    for (int i = 0; i < rounds && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

TEST(RealWindowMenus, OpenAndRunAnUpdateOnAnXDisplay) {
    if (!HasXvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const QString shot = QString::fromStdString(dir.File("menu.png"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QString::fromLatin1(kShotVariable), shot);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(dir.Path()));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(dir.File("cache")));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("xvfb-run"),
                  {"-a", "-s", "-screen 0 1280x800x24", QCoreApplication::applicationFilePath(),
                   "--gtest_filter=RealWindowMenus.InsideTheXDisplay"});
    ASSERT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    const std::string out = process.readAllStandardOutput().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << out << process.readAllStandardError().toStdString();
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    // The window and its open menu: far more than the few colours of a bare area.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 100);
}

// Runs only as the child of the test above.
TEST(RealWindowMenus, InsideTheXDisplay) {
    const char* shot = std::getenv(kShotVariable);
    if (shot == nullptr) GTEST_SKIP() << "runs under xvfb-run, started by OpenAndRunAnUpdateOnAnXDisplay";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TempDir dir;
    const std::string out = dir.Slash() + "galerie/";
    TTestForm form;
    TMainWindow window(form);
    form.Edit1.setText(QString::fromStdString(out));
    form.AddCommandLineFiles({QString::fromStdString(TestPhoto("camera-le/olympus_c960.jpg")),
                              QString::fromStdString(TestPhoto("camera-le/sony_cybershot_3.jpg")),
                              QString::fromStdString(TestPhoto("camera-be/canon_powershot_s330.jpg"))});
    window.show();
    ASSERT_TRUE(PumpUntil([&] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); }));

    QAction* galleryMenu = window.MenuBar().actions().front();
    window.MenuBar().setActiveAction(galleryMenu);
    QMenu* menu = galleryMenu->menu();
    ASSERT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
    menu->setActiveAction(&form.Menu.Update);
    PumpUntil([] { return false; }, 10);  // painted

    // The window with its open menu, as the screen shows them.
    const QRect area = window.frameGeometry().united(menu->geometry());
    const QPixmap picture = window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    ASSERT_TRUE(picture.save(QString::fromLocal8Bit(shot), "PNG"));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &enter);
    ASSERT_TRUE(PumpUntil([&] { return !form.boxes.empty(); }));
    EXPECT_EQ(form.boxes.front().text, "  Galerie je vytvořena.");
    for (const char* name : {"index.htm", "galerie-manifest.json", "obr/003.jpg", "obr/003_nahled.jpg"})
        EXPECT_TRUE(std::filesystem::exists(out + name)) << name;
}

}  // namespace
}  // namespace galerie::test
