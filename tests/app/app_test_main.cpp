// Test entry: a widget application on the offscreen platform, so no display is needed.
// Run as "app_tests --grab-screen FILE" it instead saves the picture of the whole screen
// of the X display it is given, once something has appeared at the window's place (or
// after ten seconds) and the screen has stopped changing (used by the smoke tests of the
// real program).
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "common/temp_dir.h"

namespace {

int GrabScreen(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 2;
    QPixmap shot;
    for (int attempt = 0; attempt < 100; ++attempt) {
        shot = screen->grabWindow(0);
        // The bare screen is black; the window's corner is not.
        if (shot.toImage().pixelColor(270, 160) != QColor(Qt::black)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The window may still be filling itself (a photograph named on its command line is
    // loaded after the first paint): take the screen once it has not changed for 600 ms.
    for (int attempt = 0, unchanged = 0; attempt < 50 && unchanged < 3; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QPixmap again = screen->grabWindow(0);
        unchanged = again.toImage() == shot.toImage() ? unchanged + 1 : 0;
        shot = again;
    }
    return shot.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--grab-screen") == 0) return GrabScreen(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every window run records its outputs and keeps the source hash cache in the user's
    // cache folder: the tests' windows keep theirs in a home of their own.
    const galerie::test::TempDir home;
    const std::string homePath = home.Slash().substr(0, home.Slash().size() - 1);  // as a login sets it
    ::setenv("HOME", homePath.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (homePath + "/.cache").c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
