// The menu bar above the form: the form's client area and every control keep their place
// under it, the menus hold their Czech commands with accelerators, the options start off,
// the update command is off while nothing can be updated or a run goes, and the help and
// quit commands do what they say.
#include <iterator>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include <QMenu>
#include <QTimer>

#include "app/main_window.h"
#include "common/temp_dir.h"
#include "common/testdata.h"
#include "test_form.h"

namespace galerie::test {
namespace {

TEST(MainWindowMenuBar, TheFormKeepsItsClientAreaAndControlsUnderTheBar) {
    TTestForm form;
    QList<QPair<QWidget*, QRect>> places;
    for (QWidget* w : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) places.append({w, w->geometry()});
    TMainWindow window(form);
    const int bar = window.MenuBar().height();
    ASSERT_GT(bar, 0);
    EXPECT_EQ(window.MenuBar().geometry(), QRect(0, 0, 743, bar));
    EXPECT_EQ(form.geometry(), QRect(0, bar, 743, 518));
    EXPECT_EQ(window.minimumSize(), QSize(743, 518 + bar));
    EXPECT_EQ(window.maximumSize(), QSize(743, 518 + bar));
    // The client area stays where the form alone stood on the screen.
    EXPECT_EQ(window.pos(), QPoint(259, 146 - bar));
    ASSERT_EQ(places.size(), 44);
    for (const auto& [control, place] : places) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_EQ(control->geometry(), place);
        EXPECT_EQ(control->mapTo(&window, QPoint(0, 0)), place.topLeft() + QPoint(0, bar));
    }
}

struct MenuCase {
    const char* title;
    std::vector<const char*> items;  // the commands in order, separators left out
};

const MenuCase kMenus[] = {
    {"&Galerie", {"&Generovat", "&Aktualizovat", "&Konec"}},
    {"&Možnosti",
     {"&Pokračovat po chybě", "&Otáčet podle všech 8 kódů EXIF", "&Nezvětšovat malé fotografie", "&Vzhled stránky",
      "Název &galerie…"}},
    {"&Nápověda", {"&O programu"}},
};

// The letter after "&", lower case.
QChar Accelerator(const QString& text) { return text.at(text.indexOf(QLatin1Char('&')) + 1).toLower(); }

TEST(MainWindowMenuBar, MenusHoldTheirCommandsWithOneAcceleratorEach) {
    TTestForm form;
    TMainWindow window(form);
    const QList<QAction*> menus = window.MenuBar().actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(std::size(kMenus)));
    std::set<QChar> barLetters;
    for (std::size_t m = 0; m < std::size(kMenus); ++m) {
        SCOPED_TRACE(kMenus[m].title);
        EXPECT_EQ(menus[m]->text(), QString::fromUtf8(kMenus[m].title));
        EXPECT_TRUE(barLetters.insert(Accelerator(menus[m]->text())).second);
        ASSERT_NE(menus[m]->menu(), nullptr);
        QStringList items;
        std::set<QChar> letters;
        for (QAction* item : menus[m]->menu()->actions()) {
            if (item->isSeparator()) continue;
            items << item->text();
            EXPECT_TRUE(letters.insert(Accelerator(item->text())).second) << item->text().toStdString();
        }
        QStringList wanted;
        for (const char* item : kMenus[m].items) wanted << QString::fromUtf8(item);
        EXPECT_EQ(items, wanted);
    }
    const QMenu* themes = form.Menu.ClassicTheme.associatedObjects().isEmpty()
                              ? nullptr
                              : qobject_cast<const QMenu*>(form.Menu.ClassicTheme.associatedObjects().front());
    ASSERT_NE(themes, nullptr);
    ASSERT_EQ(themes->actions().size(), 2);
    EXPECT_EQ(themes->actions()[0]->text(), "&Klasický");
    EXPECT_EQ(themes->actions()[1]->text(), "&Moderní");
    EXPECT_EQ(form.Menu.Generate.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    EXPECT_EQ(form.Menu.Update.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_U));
    EXPECT_EQ(form.Menu.Quit.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(MainWindowMenuBar, OptionsStartOffWithTheClassicPage) {
    TTestForm form;
    for (QAction* option : {&form.Menu.KeepGoing, &form.Menu.OrientationAll, &form.Menu.NoEnlarge}) {
        EXPECT_TRUE(option->isCheckable()) << option->text().toStdString();
        EXPECT_FALSE(option->isChecked()) << option->text().toStdString();
    }
    EXPECT_TRUE(form.Menu.ClassicTheme.isChecked());
    EXPECT_FALSE(form.Menu.ModernTheme.isChecked());
    form.Menu.ModernTheme.trigger();
    EXPECT_FALSE(form.Menu.ClassicTheme.isChecked());  // one theme at a time
    EXPECT_EQ(form.Settings().OrientationMode(), TOrientationMode::Quarter);
    EXPECT_TRUE(form.Settings().EnlargeSmallPhotographs());
}

TEST(MainWindowMenuBar, GenerateAndUpdateNeedPhotographsAndUpdateWaitsForTheRun) {
    TempDir dir;
    TTestForm form;
    EXPECT_FALSE(form.Menu.Generate.isEnabled());
    EXPECT_FALSE(form.Menu.Update.isEnabled());
    form.Edit1.setText(QString::fromStdString(dir.Slash() + "galerie/"));
    form.SetRows({QString::fromStdString(TestPhoto("camera-le/sony_cybershot_3.jpg"))});
    EXPECT_TRUE(form.Menu.Generate.isEnabled());
    EXPECT_TRUE(form.Menu.Update.isEnabled());
    std::optional<bool> updateDuringRun, generateDuringRun;
    auto* timer = new QTimer(&form);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, &form, [&] {
        if (form.Button2.text() != "Zastavit") return;
        timer->stop();
        updateDuringRun = form.Menu.Update.isEnabled();
        generateDuringRun = form.Menu.Generate.isEnabled();
    });
    timer->start();
    form.Menu.Generate.trigger();  // the generate button's press
    ASSERT_TRUE(updateDuringRun.has_value());
    EXPECT_FALSE(*updateDuringRun);
    EXPECT_TRUE(*generateDuringRun);  // it is the stop command then
    EXPECT_TRUE(form.Menu.Update.isEnabled());
    ASSERT_EQ(form.boxes.size(), 1u);
    EXPECT_EQ(form.boxes[0].text, "  Galerie je vytvořena.");
}

TEST(MainWindowMenuBar, AboutNamesVersionLicenceAndHomePage) {
    TTestForm form;
    form.Menu.About.trigger();
    ASSERT_EQ(form.boxes.size(), 1u);
    const std::string& text = form.boxes[0].text;
    EXPECT_EQ(text.rfind("Galerie " GALERIE_VERSION_FOR_TESTS "\n", 0), 0u) << text;
    EXPECT_NE(text.find("Licence MIT"), std::string::npos) << text;
    // The home page the build was given, and none at all when it was given none.
    const std::string homePage = GALERIE_HOMEPAGE_FOR_TESTS;
    if (homePage.empty())
        EXPECT_EQ(text.find("://"), std::string::npos) << text;
    else
        EXPECT_NE(text.find(homePage), std::string::npos) << text;
}

TEST(MainWindowMenuBar, QuitClosesTheWindow) {
    TTestForm form;
    TMainWindow window(form);
    window.show();
    ASSERT_TRUE(window.isVisible());
    form.Menu.Quit.trigger();
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace galerie::test
