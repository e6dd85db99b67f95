// The program's window: the menu bar above the form. The form keeps its client area of
// 743 x 518 pixels and every control's place in it; the window is taller by the bar, and
// stands higher by as much, so the form's area stays where it always was on the screen.
#pragma once

#include <QMenuBar>
#include <QWidget>

#include "app/unit1.h"

namespace galerie {

class TMainWindow : public QWidget {
public:
    // The form is the caller's and must outlive the window; the window only shows it.
    explicit TMainWindow(TForm1& form);
    ~TMainWindow() override;
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    QMenuBar& MenuBar() { return bar_; }
    TForm1& Form() { return form_; }

protected:
    // Closing goes through the form, which stops a run first and closes once it has ended.
    void closeEvent(QCloseEvent* event) override;

private:
    QMenuBar bar_{this};
    TForm1& form_;
};

}  // namespace galerie
