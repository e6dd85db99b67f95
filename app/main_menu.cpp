#include "app/main_menu.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace galerie {

namespace {

void MakeCheckable(QAction& action) {
    action.setCheckable(true);
    action.setChecked(false);
}

}  // namespace

TMainMenu::TMainMenu(QObject* owner)
    : Generate(QStringLiteral("&Generovat"), owner),
      Update(QStringLiteral("&Aktualizovat"), owner),
      Quit(QStringLiteral("&Konec"), owner),
      KeepGoing(QStringLiteral("&Pokračovat po chybě"), owner),
      OrientationAll(QStringLiteral("&Otáčet podle všech 8 kódů EXIF"), owner),
      NoEnlarge(QStringLiteral("&Nezvětšovat malé fotografie"), owner),
      Themes(owner),
      ClassicTheme(QStringLiteral("&Klasický"), owner),
      ModernTheme(QStringLiteral("&Moderní"), owner),
      Title(QStringLiteral("Název &galerie…"), owner),
      About(QStringLiteral("&O programu"), owner) {
    Generate.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Update.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    Quit.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* option : {&KeepGoing, &OrientationAll, &NoEnlarge, &ClassicTheme, &ModernTheme})
        MakeCheckable(*option);
    Themes.addAction(&ClassicTheme);
    Themes.addAction(&ModernTheme);
    Themes.setExclusive(true);
    ClassicTheme.setChecked(true);
}

void FillMenuBar(QMenuBar& bar, TMainMenu& menu) {
    QMenu* gallery = bar.addMenu(QStringLiteral("&Galerie"));
    gallery->addAction(&menu.Generate);
    gallery->addAction(&menu.Update);
    gallery->addSeparator();
    gallery->addAction(&menu.Quit);

    QMenu* options = bar.addMenu(QStringLiteral("&Možnosti"));
    options->addAction(&menu.KeepGoing);
    options->addAction(&menu.OrientationAll);
    options->addAction(&menu.NoEnlarge);
    QMenu* theme = options->addMenu(QStringLiteral("&Vzhled stránky"));
    theme->addAction(&menu.ClassicTheme);
    theme->addAction(&menu.ModernTheme);
    options->addAction(&menu.Title);

    QMenu* help = bar.addMenu(QStringLiteral("&Nápověda"));
    help->addAction(&menu.About);
}

}  // namespace galerie
