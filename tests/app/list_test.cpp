// The image list: opening files, deleting rows, the count labels and the drag-and-drop
// reordering.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/drag_list_box.h"
#include "common/testdata.h"
#include "platform/errors.h"
#include "test_form.h"

namespace galerie::test {
namespace {

QString Photo(const char* relative) { return QString::fromStdString(TestPhoto(relative)); }

const char* const kSmallPhoto = "camera-be/canon_powershot_s330.jpg";
const char* const kOtherPhoto = "camera-le/sony_cybershot_3.jpg";

TEST(Form1Button1Click, AddsEveryChosenFileAndShowsTheCount) {
    TTestForm form;
    form.openFilesAnswers.push_back({Photo(kSmallPhoto), Photo(kSmallPhoto)});  // the same file twice
    form.Button1Click();
    EXPECT_EQ(form.Rows(), QStringList({Photo(kSmallPhoto), Photo(kSmallPhoto)}));
    EXPECT_TRUE(form.Button2.isEnabled());
    EXPECT_TRUE(form.Button3.isEnabled());
    EXPECT_TRUE(form.Label10.isVisibleTo(&form));
    EXPECT_TRUE(form.Label11.isVisibleTo(&form));
    EXPECT_EQ(form.Label11.text(), "2");
    EXPECT_FALSE(form.Image1.pixmap().isNull());  // row 0 previewed

    const TOpenPictureDialog::TOptions options{.allowMultiSelect = true, .fileMustExist = true};
    EXPECT_EQ(form.OpenPictureDialog1.Options(), options);
    EXPECT_EQ(form.OpenPictureDialog1.Filter(), QString::fromUtf8("Obrázky (*.jpg)|*.jpg"));
    EXPECT_EQ(form.OpenPictureDialog1.FilterIndex(), 2);
    EXPECT_EQ(form.OpenPictureDialog1.selectedNameFilter(), QString::fromUtf8("Obrázky (*.jpg)"));
}

TEST(Form1Button1Click, CancelPreviewsTheFirstRowAgain) {
    TTestForm form;
    form.openFilesAnswers.push_back({Photo(kSmallPhoto)});
    form.Button1Click();
    form.Image1.clear();
    form.Button1Click();  // cancelled: no answer queued
    EXPECT_EQ(form.ListBox1.count(), 1);
    EXPECT_FALSE(form.Image1.pixmap().isNull());
}

TEST(Form1Button3Click, DeletesOnlyTheSelectedRow) {
    TTestForm form;
    form.SetRows({"A", "B", "C"});
    form.Label11.setText("3");

    form.Button3Click();  // nothing selected: nothing deleted, the count stays
    EXPECT_EQ(form.Rows(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(form.Label11.text(), "3");

    form.ListBox1.setCurrentRow(1);
    form.Button3Click();
    EXPECT_EQ(form.Rows(), QStringList({"A", "C"}));
    EXPECT_TRUE(form.ListBox1.selectedItems().isEmpty());  // no other row becomes selected
    EXPECT_EQ(form.Label11.text(), "2");
    EXPECT_TRUE(form.Button2.isEnabled());
    EXPECT_TRUE(form.Label10.isVisibleTo(&form));
}

TEST(Form1Button3Click, DeleteKeyOnTheListRemovesTheSelectedRowLikeTheButton) {
    TTestForm form;
    form.SetRows({"A", "B", "C"});
    form.ListBox1.setCurrentRow(1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(&form.ListBox1, &del);
    EXPECT_EQ(form.Rows(), QStringList({"A", "C"}));
    EXPECT_EQ(form.Label11.text(), "2");
    EXPECT_TRUE(form.ListBox1.selectedItems().isEmpty());  // no other row becomes selected

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);  // other keys move as before
    form.ListBox1.setCurrentRow(0);
    QCoreApplication::sendEvent(&form.ListBox1, &down);
    EXPECT_EQ(form.ListBox1.currentRow(), 1);
    EXPECT_EQ(form.Rows(), QStringList({"A", "C"}));
}

TEST(Form1Button3Click, DeletingTheLastRowDisablesAndHidesButKeepsThePreview) {
    TTestForm form;
    form.openFilesAnswers.push_back({Photo(kSmallPhoto)});
    form.Button1Click();
    form.ListBox1.setCurrentRow(0);
    const qint64 picture = form.Image1.pixmap().cacheKey();
    form.Button3Click();
    EXPECT_EQ(form.ListBox1.count(), 0);
    EXPECT_FALSE(form.Button2.isEnabled());
    EXPECT_FALSE(form.Button3.isEnabled());
    EXPECT_FALSE(form.Label10.isVisibleTo(&form));
    EXPECT_FALSE(form.Label11.isVisibleTo(&form));
    EXPECT_EQ(form.Label11.text(), "0");
    EXPECT_EQ(form.Image1.pixmap().cacheKey(), picture);
}

TEST(DragThreshold, PassedOnlyBeyondFivePixels) {
    struct Case {
        QPoint now;
        bool passed;
    };
    const Case cases[] = {{{15, 20}, false}, {{16, 20}, true}, {{4, 20}, true},  {{5, 20}, false},
                          {{10, 25}, false}, {{10, 26}, true}, {{10, 14}, true}, {{15, 25}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DragThresholdPassed({10, 20}, c.now), c.passed) << c.now.x() << "," << c.now.y();
}

// A drop of row `from` onto row `to` as the handlers see it: the drag starts with `from`
// selected, the drop lands in the middle of `to`.
void DragRowOnto(TTestForm& form, int from, int to) {
    form.ListBox1.setCurrentRow(from);
    form.ListBox1StartDrag();
    form.ListBox1DragDrop(form.RowCentre(to));
}

TEST(Form1ListBox1DragDrop, MovesTheRememberedRowToTheTarget) {
    struct Case {
        int from, to;
        QStringList rows;
    };
    const Case cases[] = {
        {0, 3, {"B", "C", "D", "A", "E"}},
        {3, 0, {"D", "A", "B", "C", "E"}},
        {4, 4, {"A", "B", "C", "D", "E"}},
        {1, 4, {"A", "C", "D", "E", "B"}},
    };
    for (const Case& c : cases) {
        TTestForm form;
        form.show();
        form.SetRows({"A", "B", "C", "D", "E"});
        DragRowOnto(form, c.from, c.to);
        EXPECT_EQ(form.Rows(), c.rows) << c.from << " onto " << c.to;
        EXPECT_EQ(form.ListBox1.currentRow(), c.to);
        EXPECT_EQ(form.DragRowIndex, c.from);
    }
}

TEST(Form1ListBox1DragDrop, BelowTheLastRowOrOutsideChangesNothing) {
    TTestForm form;
    form.show();
    form.SetRows({"A", "B", "C"});
    form.ListBox1.setCurrentRow(0);
    form.ListBox1StartDrag();
    const QRect last = form.ListBox1.visualItemRect(form.ListBox1.item(2));
    for (QPoint p : {QPoint(10, last.bottom() + 5), QPoint(-3, 5), QPoint(10, -3),
                     QPoint(form.ListBox1.viewport()->width() + 2, 5)}) {
        form.ListBox1DragDrop(p);
        EXPECT_EQ(form.Rows(), QStringList({"A", "B", "C"})) << p.x() << "," << p.y();
    }
    EXPECT_EQ(form.ListBox1.currentRow(), 0);
}

TEST(Form1ListBox1DragDrop, WithoutASelectionFailsAndLeavesTheList) {
    TTestForm form;
    form.show();
    form.SetRows({"A", "B", "C"});
    form.ListBox1StartDrag();
    EXPECT_EQ(form.DragRowIndex, -1);
    try {
        form.ListBox1DragDrop(form.RowCentre(1));
        FAIL() << "no error";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_EQ(form.Rows(), QStringList({"A", "B", "C"}));
}

// The mouse as the user moves it: press on row 0, a small wobble that is no drag, then a
// move onto row 2 and the release there.
TEST(Form1ListBox1Drag, TheMouseMovesARowOnceBeyondTheThreshold) {
    TTestForm form;
    form.show();
    form.SetRows({"A", "B", "C"});
    QWidget* viewport = form.ListBox1.viewport();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, p, viewport->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &event);
    };
    const QPoint start = form.RowCentre(0);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(5, 5), Qt::LeftButton);
    EXPECT_FALSE(form.ListBox1.Dragging());
    send(QEvent::MouseMove, form.RowCentre(2), Qt::LeftButton);
    EXPECT_TRUE(form.ListBox1.Dragging());
    send(QEvent::MouseButtonRelease, form.RowCentre(2), Qt::NoButton);
    EXPECT_EQ(form.Rows(), QStringList({"B", "C", "A"}));
    EXPECT_EQ(form.ListBox1.currentRow(), 2);
    // The press selected row 0 first, which previews it: "A" is no picture.
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].text, "Unknown picture file extension (.)");
}

}  // namespace
}  // namespace galerie::test
