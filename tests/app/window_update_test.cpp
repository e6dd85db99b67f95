// The update from the window's menu: after photographs are removed, reordered and added
// the output folder is what a fresh run makes; a stop during an update leaves what the
// next update repairs; and the window and galerie-cli -u update each other's galleries.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "gallery/update/gallery_lock.h"
#include "window_gallery.h"

namespace galerie::test {
namespace {

struct ListEdit {
    const char* name;
    std::function<void(WindowGallery&)> edit;
};

const ListEdit kEdits[] = {
    {"remove", [](WindowGallery& g) { g.list.erase(g.list.begin() + 1); }},
    {"reorder", [](WindowGallery& g) { std::reverse(g.list.begin(), g.list.end()); }},
    {"add", [](WindowGallery& g) { g.list.insert(g.list.begin() + 2, g.NewPhoto("prazdniny.jpg", 600, 400)); }},
    {"all-three",
     [](WindowGallery& g) {
         g.list.erase(g.list.begin());
         std::swap(g.list[0], g.list[3]);
         g.list.push_back(g.NewPhoto("na-lodi.jpg", 400, 600));
     }},
};

class WindowUpdate : public WindowGallery {
public:
    // The update command of a window filled with the list as it is now.
    void WindowUpdateRun(TTestForm& form) const {
        Fill(form, Out());
        form.Menu.Update.trigger();
    }
};

TEST_F(WindowUpdate, AfterRemovingReorderingAndAddingEqualsAFreshRun) {
    const auto original = list;
    for (const ListEdit& e : kEdits) {
        SCOPED_TRACE(e.name);
        list = original;
        std::filesystem::remove_all(Out());
        TTestForm first;
        WindowRun(first, Out());
        ASSERT_TRUE(std::filesystem::exists(Out() + "galerie-manifest.json"));
        e.edit(*this);
        TTestForm form;
        WindowUpdateRun(form);
        ASSERT_EQ(form.boxes.size(), 1u) << form.boxes[0].text;
        EXPECT_EQ(form.boxes[0].text, "  Galerie je vytvořena.");
        EXPECT_EQ(form.Button2.text(), "Generovat");
        EXPECT_EQ(FilesBelow(Out()), FreshTree());
    }
}

TEST_F(WindowUpdate, AStopDuringTheUpdateLeavesWhatTheNextUpdateRepairs) {
    TTestForm first;
    WindowRun(first, Out());
    list.insert(list.begin(), NewPhoto("novy-1.jpg", 500, 300));
    list.push_back(NewPhoto("novy-2.jpg", 300, 500));
    list.push_back(NewPhoto("novy-3.jpg", 400, 400));
    std::reverse(list.begin(), list.end());
    TTestForm form;
    // Stopped once two of the three photographs the update converts are done.
    WhenRunning(
        form, [&form] { return form.ProgressBar1.Position() >= 1; }, [&form] { form.Button2.click(); });
    WindowUpdateRun(form);
    EXPECT_TRUE(form.boxes.empty());  // a stop ends it silently
    EXPECT_EQ(form.Button2.text(), "Generovat");
    const auto fresh = FreshTree();
    EXPECT_NE(FilesBelow(Out()), fresh);
    TTestForm again;
    WindowUpdateRun(again);
    EXPECT_EQ(FilesBelow(Out()), fresh);
}

// The window reads its settings as the run goes: images written after the user changed a
// limit are not recorded as made with the limit the run started with, so an update with
// that limit back makes them again.
TEST_F(WindowUpdate, ImagesMadeAfterASettingChangedDuringTheRunAreMadeAgain) {
    TTestForm form;
    std::string planned;
    WhenRunning(
        form, [&form] { return form.ProgressBar1.Position() >= 1; },
        [&form, &planned] {
            planned = form.Edit2.text().toStdString();
            form.Edit2.setText("77");
        });
    WindowRun(form, Out());
    ASSERT_FALSE(planned.empty());
    form.Edit2.setText(QString::fromStdString(planned));
    form.Menu.Update.trigger();
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(WindowUpdate, ClosingTheWindowDuringTheUpdateStopsItAndThenCloses) {
    TTestForm form;
    form.show();
    bool openWhileUnwinding = false;
    WhenRunning(
        form, [] { return true; },
        [&form, &openWhileUnwinding] {
            form.close();
            openWhileUnwinding = form.isVisible();
        });
    WindowUpdateRun(form);
    EXPECT_TRUE(openWhileUnwinding);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.boxes.empty());
    EXPECT_EQ(form.Button2.text(), "Generovat");
    EXPECT_FALSE(std::filesystem::exists(Out() + "index.htm"));
}

// A press of the generate command while a full run hashes its photographs, before it
// runs, starts no second run and stops nothing.
TEST_F(WindowUpdate, APressWhileAFullRunHashesDoesNothing) {
    TTestForm form;
    int presses = 0;
    auto* timer = new QTimer(&form);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, &form, [&] {
        if (presses++ == 0) form.Button2.click();  // the first pump is the first hash's
    });
    timer->start();
    WindowRun(form, Out());
    ASSERT_EQ(form.boxes.size(), 1u) << form.boxes[0].text;
    EXPECT_EQ(form.boxes[0].text, "  Galerie je vytvořena.");
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

// While another run holds the gallery, neither command of the window writes anything.
TEST_F(WindowUpdate, AGalleryLockedByAnotherRunIsLeftAlone) {
    const TGalleryLock other(Out());
    const auto before = FilesBelow(Out());
    for (QAction TMainMenu::*command : {&TMainMenu::Generate, &TMainMenu::Update}) {
        TTestForm form;
        Fill(form, Out());
        (form.Menu.*command).trigger();
        ASSERT_EQ(form.boxes.size(), 1u);
        EXPECT_EQ(form.boxes[0].kind, TMessageBoxKind::Error);
        EXPECT_EQ(form.Button2.text(), "Generovat ");
        EXPECT_EQ(FilesBelow(Out()), before);
    }
}

TEST_F(WindowUpdate, WindowGalleryUpdatedByTheCommandLineEqualsAFreshRun) {
    TTestForm form;
    WindowRun(form, Out());
    // Without the window's record the last photograph's files would stay as strangers.
    list.erase(list.begin());
    const TCliResult r = Update();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

TEST_F(WindowUpdate, CommandLineGalleryUpdatedByTheWindowEqualsAFreshRun) {
    ASSERT_EQ(Full().exitCode, 0);
    list.erase(list.begin());
    TTestForm form;
    WindowUpdateRun(form);
    ASSERT_EQ(form.boxes.size(), 1u) << form.boxes[0].text;
    EXPECT_EQ(FilesBelow(Out()), FreshTree());
}

}  // namespace
}  // namespace galerie::test
