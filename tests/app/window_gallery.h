// The window and galerie-cli over the same photographs: the update fixture's photographs,
// cache folder and fresh command-line runs, with the home folder in the test's own folder
// too, the page themes of the source tree, and the window's generate and update commands.
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <QTimer>

#include "cli/update_fixture.h"
#include "test_form.h"

namespace galerie::test {

class WindowGallery : public UpdateFixture {
public:
    void SetUp() override {
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        ::setenv("HOME", dir.Slash().c_str(), 1);
        ::setenv("GALERIE_DATA_DIR", GALERIE_THEMES_SOURCE_DIR "/..", 1);
        UpdateFixture::SetUp();
    }
    void TearDown() override {
        if (savedHome_) ::setenv("HOME", savedHome_->c_str(), 1);
        ::unsetenv("GALERIE_DATA_DIR");
    }

    // The form with the fixture's list, writing to `out`.
    void Fill(TTestForm& form, const std::string& out) const {
        form.Edit1.setText(QString::fromStdString(out));
        QStringList rows;
        for (const std::string& photo : list) rows << QString::fromStdString(photo);
        form.SetRows(rows);
    }

    // The generate command of a window filled so, after `choose` has set its options.
    // The boxes it showed stay in the form.
    void WindowRun(
        TTestForm& form, const std::string& out,
        const std::function<void(TTestForm&)>& choose = [](TTestForm&) {}) const {
        Fill(form, out);
        choose(form);
        form.Button2.click();
    }

    // Calls `act` once, from the first pump that finds a run or update going and
    // `ready` true: a queued event, as the user's own input would be.
    static void WhenRunning(TTestForm& form, std::function<bool()> ready, std::function<void()> act) {
        auto* timer = new QTimer(&form);  // owned by the form
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, &form, [&form, timer, ready, act] {
            if (form.Button2.text() != "Zastavit" || !ready()) return;
            timer->stop();
            act();
        });
        timer->start();
    }

private:
    std::optional<std::string> savedHome_;
};

}  // namespace galerie::test
