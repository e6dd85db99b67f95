// Files dragged from a file manager onto the list: the local JPEG files join it at the end
// in the drop's order, everything else is left out, and the sender is only ever told that
// its files were copied.
#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "common/temp_dir.h"
#include "common/testdata.h"
#include "test_form.h"

namespace galerie::test {
namespace {

namespace fs = std::filesystem;

const char* const kPhoto = "camera-be/canon_powershot_s330.jpg";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// What the list answered to each step of a drag from outside.
struct TDragAnswers {
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
    Qt::DropAction proposedAction = Qt::IgnoreAction;  // what the sender asked for
};

// A whole drag from another program over the list's first row and dropped there, as the
// window system delivers it: enter, move, drop, each to the list's viewport.
// Held keys choose the action the sender proposes (Shift a move, Ctrl+Shift a link).
TDragAnswers DragOntoTheList(TTestForm& form, const QList<QUrl>& urls, Qt::DropActions actions,
                             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMimeData data;
    data.setUrls(urls);
    QWidget* viewport = form.ListBox1.viewport();
    const QPoint at(10, 5);
    TDragAnswers answers;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(viewport, &enter);
    answers.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(viewport, &move);
    answers.moveAccepted = move.isAccepted();
    QDropEvent drop(QPointF(at), actions, &data, Qt::NoButton, keys);
    answers.proposedAction = drop.proposedAction();
    QCoreApplication::sendEvent(viewport, &drop);
    answers.dropAccepted = drop.isAccepted();
    answers.dropAction = drop.dropAction();
    return answers;
}

class FileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"b.jpg", "a.JPG", "c.jpeg", "d.png", "e.jpg"})
            fs::copy_file(TestPhoto(kPhoto), dir.File(name));
        fs::create_directory(dir.File("folder.jpg"));
        form.show();
    }
    QUrl Local(const char* name) const { return QUrl::fromLocalFile(Q(dir.File(name))); }

    TempDir dir;
    TTestForm form;
};

TEST_F(FileDrop, AppendsTheLocalJpegFilesInTheDropsOrder) {
    form.SetRows({Q(TestPhoto(kPhoto))});
    const TDragAnswers answers =
        DragOntoTheList(form,
                        {Local("b.jpg"), Local("d.png"), Local("folder.jpg"), Local("a.JPG"),
                         QUrl("https://example.org/x.jpg"), Local("missing.jpg"), Local("c.jpeg")},
                        Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    EXPECT_TRUE(answers.enterAccepted);
    EXPECT_TRUE(answers.moveAccepted);
    EXPECT_TRUE(answers.dropAccepted);
    EXPECT_EQ(answers.dropAction, Qt::CopyAction);  // a move would have the file manager delete them
    EXPECT_EQ(form.Rows(),
              QStringList({Q(TestPhoto(kPhoto)), Q(dir.File("b.jpg")), Q(dir.File("a.JPG")), Q(dir.File("c.jpeg"))}));
    EXPECT_EQ(form.Label11.text(), "4");
    EXPECT_FALSE(form.Image1.pixmap().isNull());  // row 0 previewed, as after the open dialog
    EXPECT_TRUE(form.boxes.empty());
    for (const char* name : {"b.jpg", "a.JPG", "c.jpeg"}) EXPECT_TRUE(fs::exists(dir.File(name))) << name;
}

// Whatever the user holds while dropping, the sender hears of a copy and keeps its files.
TEST_F(FileDrop, IsACopyWhateverTheSenderProposes) {
    const std::pair<Qt::KeyboardModifiers, Qt::DropAction> proposals[] = {
        {Qt::NoModifier, Qt::CopyAction}, {Qt::ShiftModifier, Qt::MoveAction}, {Qt::ControlModifier, Qt::CopyAction}};
    for (const auto& [keys, proposed] : proposals) {
        SCOPED_TRACE(proposed);
        form.SetRows({});
        const TDragAnswers answers =
            DragOntoTheList(form, {Local("e.jpg")}, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, keys);
        ASSERT_EQ(answers.proposedAction, proposed) << "the case itself";
        EXPECT_TRUE(answers.dropAccepted);
        EXPECT_EQ(answers.dropAction, Qt::CopyAction);
        EXPECT_EQ(form.Rows(), QStringList({Q(dir.File("e.jpg"))}));
    }
}

TEST_F(FileDrop, FillsAnEmptyListAndEnablesTheCommands) {
    DragOntoTheList(form, {Local("e.jpg"), Local("b.jpg")}, Qt::CopyAction);
    EXPECT_EQ(form.Rows(), QStringList({Q(dir.File("e.jpg")), Q(dir.File("b.jpg"))}));
    EXPECT_TRUE(form.Button2.isEnabled());
    EXPECT_TRUE(form.Button3.isEnabled());
    EXPECT_EQ(form.Label11.text(), "2");
}

// Drags the list refuses from the start, and one whose files are none of ours: the list,
// the count and the preview stay as they were, and no box appears.
TEST_F(FileDrop, WhatIsNoLocalJpegFileChangesNothing) {
    struct TCase {
        const char* what;
        QList<QUrl> urls;
        Qt::DropActions actions;
        bool accepted;
    };
    const TCase cases[] = {
        {"no URL", {}, Qt::CopyAction, false},
        {"remote files only", {QUrl("https://example.org/x.jpg")}, Qt::CopyAction, false},
        {"a move only", {Local("b.jpg")}, Qt::MoveAction, false},
        {"local files, none a JPEG file",
         {Local("d.png"), Local("folder.jpg"), Local("missing.jpg")},
         Qt::CopyAction,
         true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        form.SetRows({"A"});
        form.Label11.setText("1");
        form.Image1.clear();
        const TDragAnswers answers = DragOntoTheList(form, c.urls, c.actions);
        EXPECT_EQ(answers.enterAccepted, c.accepted);
        EXPECT_EQ(answers.dropAccepted, c.accepted);
        EXPECT_EQ(form.Rows(), QStringList({"A"}));
        EXPECT_EQ(form.Label11.text(), "1");
        EXPECT_TRUE(form.Image1.pixmap().isNull());
        EXPECT_TRUE(form.boxes.empty());
    }
}

}  // namespace
}  // namespace galerie::test
