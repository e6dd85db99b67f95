// The window as it starts: every control's place, text and state, the focus order, the
// memos' text and the font sizes; FormShow's font list and swatch.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSet>
#include <QSignalBlocker>

#include "app/font_list.h"
#include "common/testdata.h"
#include "gallery/default_output_folder.h"
#include "test_form.h"

namespace galerie::test {
namespace {

QString TextOf(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

struct ControlCase {
    const char* name;
    int left, top, width, height;
    const char* text;  // nullptr: not checked
    bool enabled;
    bool visible;
};

// Labels size themselves to their text: their width is only the least they take.
const ControlCase kControls[] = {
    {"Button1", 17, 8, 97, 25, "Otevřít soubory", true, true},
    {"Button2", 116, 8, 97, 25, "Generovat ", false, true},
    {"StaticText1", 321, 6, 38, 17, "Náhled", true, true},
    {"Label10", 544, 3, 72, 13, "Počet obrázků:", true, false},
    {"Panel1", 216, 22, 243, 171, nullptr, true, true},
    {"Image1", 2, 2, 239, 167, nullptr, true, true},
    {"ListBox1", 470, 23, 260, 388, nullptr, true, true},
    {"Button3", 473, 416, 257, 17, "Vymazat vybraný řádek ze seznamu", false, true},
    {"Label1", 17, 41, 96, 13, "Kam ulozit index.htm", true, true},
    {"Edit7", 17, 97, 193, 21, "obr/", true, true},
    {"Label3", 8, 150, 119, 13, "Maximální výška náhledu", true, true},
    {"Edit2", 137, 121, 73, 21, "120", true, true},
    {"Edit3", 137, 145, 73, 21, "120", true, true},
    {"Edit4", 137, 169, 73, 21, "800", true, true},
    {"Edit5", 137, 193, 73, 21, "800", true, true},
    {"Edit6", 137, 217, 73, 21, "7", true, true},
    {"CheckBox2", 226, 197, 231, 17, "Otočení obrázku o 90 stupňů  podle EXIF", true, true},
    {"CheckBox1", 226, 219, 225, 17, " Přidat pod náhled datum vyfocení z EXIF", true, true},
    {"Edit9", 137, 241, 193, 21, "", true, true},
    {"Label14", 337, 246, 74, 13, "Viditelnost  10%", true, true},
    {"UpDown1", 425, 238, 17, 25, nullptr, true, true},
    {"Label16", 13, 260, 3, 13, "", true, false},
    {"ComboBox1", 137, 266, 145, 21, "Courier New", true, true},
    {"ComboBox2", 288, 266, 42, 21, "11", true, true},
    {"CheckBox3", 334, 264, 55, 17, "Bold", true, true},
    {"CheckBox4", 383, 264, 68, 17, "Kurzíva", true, true},
    {"Shape1", 335, 284, 23, 21, nullptr, true, true},
    {"Image2", 335, 284, 23, 21, nullptr, true, true},
    {"Button4", 366, 284, 77, 21, "Ze souboru", true, true},
    {"Edit8", 136, 303, 144, 21, "", true, true},
    {"Label8", 9, 331, 179, 13, "Zdrojový kod před tabulkou s náhledy", true, true},
    {"Memo1", 8, 347, 449, 64, nullptr, true, true},
    {"Memo2", 7, 431, 449, 60, nullptr, true, true},
    {"ProgressBar1", 8, 496, 723, 9, nullptr, true, true},
};

TEST(Form1Controls, StartWithTheirPlacesTextsAndStates) {
    TTestForm form;
    for (const ControlCase& c : kControls) {
        SCOPED_TRACE(c.name);
        const QWidget* w = form.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->x(), c.left);
        EXPECT_EQ(w->y(), c.top);
        EXPECT_EQ(w->height(), c.height);
        if (qobject_cast<const QLabel*>(w) != nullptr && std::string(c.name) != "Image1") {
            EXPECT_GE(w->width(), c.width);
        } else {
            EXPECT_EQ(w->width(), c.width);
        }
        if (c.text != nullptr) {
            EXPECT_EQ(TextOf(w).toStdString(), c.text);
        }
        EXPECT_EQ(w->isEnabled(), c.enabled);
        EXPECT_EQ(w->isVisibleTo(&form), c.visible);
    }
    // The count label starts where its heading ends: at 616 when the heading is as wide
    // as the table says, further right when this system's font draws it wider.
    EXPECT_EQ(form.Label11.x(), std::max(616, form.Label10.x() + form.Label10.width()));
    EXPECT_EQ(form.Label11.y(), 3);
    EXPECT_EQ(form.Label11.text(), "");
    EXPECT_FALSE(form.Label11.isVisibleTo(&form));
    EXPECT_EQ(form.Image1.parentWidget(), &form.Panel1);
    EXPECT_TRUE(form.CheckBox2.isChecked());
    EXPECT_FALSE(form.CheckBox1.isChecked() || form.CheckBox3.isChecked() || form.CheckBox4.isChecked());
    EXPECT_TRUE(form.CheckBox3.font().bold());
    EXPECT_TRUE(form.CheckBox4.font().italic());
    EXPECT_EQ(form.UpDown1.Position(), 1);
    EXPECT_EQ(form.UpDown1.Min(), 0);
    EXPECT_EQ(form.UpDown1.Max(), 10);
    EXPECT_EQ(form.ProgressBar1.Min(), 0);
    EXPECT_EQ(form.ProgressBar1.Max(), 100);
    EXPECT_EQ(form.ProgressBar1.Position(), 0);
    EXPECT_EQ(form.ListBox1.count(), 0);
    EXPECT_EQ(form.DragRowIndex, -1);
}

// Every control the window makes has a name of its own and lies inside the client area.
TEST(Form1Controls, EachControlIsNamedOnceAndInsideTheWindow) {
    TTestForm form;
    QSet<QString> names;
    for (const QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow()) continue;  // the dialogs
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_FALSE(w->objectName().isEmpty());
        EXPECT_FALSE(names.contains(w->objectName()));
        names.insert(w->objectName());
        EXPECT_TRUE(form.rect().contains(w->geometry())) << w->x() << "," << w->y();
    }
    EXPECT_EQ(names.size(), 44);  // every control but Image1, which lies in Panel1
    EXPECT_EQ(form.Image1.objectName(), "Image1");
    EXPECT_TRUE(form.Panel1.rect().contains(form.Image1.geometry()));
}

// Each control that the user works reaches its handler: the user's action on the control
// itself (not a call of the handler), and what only that handler does.
TEST(Form1Controls, EachCommandControlReachesItsHandler) {
    const QString photo = QString::fromStdString(TestPhoto("camera-be/canon_powershot_s330.jpg"));
    const struct {
        const char* control;
        std::function<void(TTestForm&)> act;
        std::function<bool(TTestForm&)> handled;
    } cases[] = {
        {"Button1",
         [&](TTestForm& f) {
             f.openFilesAnswers.push_back({photo});
             f.Button1.click();
         },
         [&](TTestForm& f) { return f.Rows() == QStringList({photo}); }},
        {"Button2",
         [&](TTestForm& f) {
             f.SetRows({photo});
             f.Edit1.setText("");  // the run fails at once, before it writes anything
             f.Button2.click();
         },
         [](TTestForm& f) { return f.boxes.size() == 1 && f.boxes[0].text == "Unable to create directory."; }},
        {"Button3",
         [](TTestForm& f) {
             f.SetRows({"A", "B"});
             const QSignalBlocker quiet(f.ListBox1);
             f.ListBox1.setCurrentRow(0);
             f.Button3.click();
         },
         [](TTestForm& f) { return f.Rows() == QStringList({"B"}); }},
        {"Button4",
         [](TTestForm& f) {
             f.openFileAnswers.push_back("/w/znak.jpg");
             f.Button4.click();
         },
         [](TTestForm& f) { return f.Label16.text() == "/w/znak.jpg"; }},
        {"ListBox1",
         [&](TTestForm& f) {
             f.SetRows({photo});
             f.ListBox1.setCurrentRow(0);
         },
         [](TTestForm& f) { return !f.Image1.pixmap().isNull(); }},
        {"UpDown1",
         [](TTestForm& f) {
             QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
             QCoreApplication::sendEvent(&f.UpDown1, &up);
         },
         [](TTestForm& f) { return f.Label14.text() == "Viditelnost  20%"; }},
        {"Image2",
         [](TTestForm& f) {
             const QPointF p(5, 5);
             for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                 QMouseEvent event(type, p, f.Image2.mapToGlobal(p), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                 QCoreApplication::sendEvent(&f.Image2, &event);
             }
         },
         [](TTestForm& f) { return f.colorDialogOpenedWith.size() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        TTestForm form;
        form.show();
        EXPECT_FALSE(c.handled(form));
        c.act(form);
        EXPECT_TRUE(c.handled(form));
    }
    // The list's drag and drop reach their handlers through the list's own callbacks.
    TTestForm form;
    EXPECT_TRUE(form.ListBox1.OnStartDrag && form.ListBox1.OnDragOver && form.ListBox1.OnDragDrop);
}

TEST(Form1Controls, WindowIsFixedAt259_146With743By518) {
    TTestForm form;
    EXPECT_EQ(form.objectName(), "Form1");
    EXPECT_EQ(form.pos(), QPoint(259, 146));
    EXPECT_EQ(form.minimumSize(), QSize(743, 518));
    EXPECT_EQ(form.maximumSize(), QSize(743, 518));
    EXPECT_EQ(form.font().pixelSize(), 11);
}

TEST(Form1Controls, OutputFolderStartsInTheHomeFolder) {
    TTestForm form;
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(form.Edit1.text().toStdString(), std::string(home) + "/galerie/");
    EXPECT_EQ(form.Edit1.text().toStdString(), DefaultOutputFolder());
}

TEST(Form1Controls, FocusMovesInTheTabOrder) {
    TTestForm form;
    const char* const expected[] = {
        "Button1", "ListBox1",  "Button2",      "Edit1",     "Edit2",     "Edit3",       "Edit4",     "Edit5",  "Edit6",
        "Memo1",   "Memo2",     "ProgressBar1", "Edit7",     "Button3",   "StaticText1", "CheckBox1", "Edit8",  "Edit9",
        "UpDown1", "CheckBox2", "Panel1",       "ComboBox1", "ComboBox2", "CheckBox3",   "CheckBox4", "Button4"};
    // Of those, the ones that take the focus by the Tab key, in the order the key visits them.
    QStringList wanted;
    for (const char* name : expected)
        if (form.findChild<QWidget*>(QString::fromLatin1(name))->focusPolicy() & Qt::TabFocus)
            wanted << QString::fromLatin1(name);
    ASSERT_GE(wanted.size(), 20);
    QStringList seen;
    QWidget* w = &form.Button1;
    do {
        if (wanted.contains(w->objectName()) && !seen.contains(w->objectName())) seen << w->objectName();
        w = w->nextInFocusChain();
    } while (w != &form.Button1);
    EXPECT_EQ(seen, wanted);
}

TEST(Form1Controls, MemosHoldTheDefaultPageText) {
    TTestForm form;
    const QStringList header = form.Memo1.toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(header.size(), 22);
    EXPECT_EQ(header.front(), "<script language='javascript'>");
    EXPECT_EQ(header[3], "  \"</HEAD><BODY LEFTMARGIN=0\" ");
    EXPECT_TRUE(header[5].contains(QString::fromUtf8("alt=Zavřít  NAME=image ")));
    EXPECT_EQ(header.back(), "<table cellpadding=10>");
    EXPECT_EQ(form.Memo2.toPlainText(), "</table>\n</body>\n</html>");
    EXPECT_EQ(form.Memo1.lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(Form1Controls, FontSizeListInOrder) {
    TTestForm form;
    QStringList sizes;
    for (int i = 0; i < form.ComboBox2.count(); ++i) sizes << form.ComboBox2.itemText(i);
    EXPECT_EQ(sizes.join(','), "8,10,11,12,13,14,15,16,17,18,19,20,22,24,26,28,30");
}

TEST(ScreenFontList, SortsWithoutRegardToCaseAndDropsCaseDuplicates) {
    EXPECT_EQ(ScreenFontList({}), QStringList({"Default"}));
    EXPECT_EQ(ScreenFontList({"zeta", "Arial", "courier New", "Courier New", "DejaVu Sans", "default"}),
              QStringList({"Arial", "courier New", "Default", "DejaVu Sans", "zeta"}));
}

TEST(Form1FormShow, FillsTheFontListKeepsTheTextAndPaintsTheSwatchBlack) {
    TTestForm form;
    form.show();  // fires FormShow
    EXPECT_EQ(form.ComboBox1.currentText(), "Courier New");
    ASSERT_GE(form.ComboBox1.count(), 2);
    EXPECT_GE(form.ComboBox1.findText("Default"), 0);
    for (int i = 1; i < form.ComboBox1.count(); ++i)
        EXPECT_LT(QString::compare(form.ComboBox1.itemText(i - 1), form.ComboBox1.itemText(i), Qt::CaseInsensitive), 0);
    EXPECT_EQ(form.Shape1.BrushColor(), QColor(Qt::black));
    EXPECT_EQ(form.Settings().WatermarkColor(), 0u);
}

}  // namespace
}  // namespace galerie::test
