// The window's menu commands: Galerie (generate, update, quit), Možnosti (keep-going, all
// eight orientation codes, no enlargement, the page theme, the gallery's title) and
// Nápověda. The form owns the commands, so its settings and tests reach them without a
// menu bar; TMainWindow shows them in one.
#pragma once

#include <QAction>
#include <QActionGroup>
#include <QObject>

class QMenuBar;

namespace galerie {

struct TMainMenu {
    explicit TMainMenu(QObject* owner);

    QAction Generate;
    QAction Update;
    QAction Quit;

    // The options, off at start: every run of the window reads them as galerie-cli reads
    // -k, --orientation all and --no-enlarge.
    QAction KeepGoing;
    QAction OrientationAll;
    QAction NoEnlarge;
    QActionGroup Themes;
    QAction ClassicTheme;  // checked at start: the page text the window starts with
    QAction ModernTheme;
    QAction Title;

    QAction About;
};

// The three menus with their commands, in order, Czech with keyboard accelerators.
void FillMenuBar(QMenuBar& bar, TMainMenu& menu);

}  // namespace galerie
