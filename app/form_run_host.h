// The run's front end in the window: ListBox1's rows, Button2's caption, ProgressBar1,
// Qt's event processing as the pump and the plain message box.
#pragma once

#include "gallery/run_host.h"

namespace galerie {

class TForm1;

class TFormRunHost : public TRunHost {
public:
    explicit TFormRunHost(TForm1& form) : form_(form) {}

    int SourceCount() override;
    std::string SourceAt(int index) override;

    std::string Caption() override;
    void SetCaption(const std::string& caption) override;

    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;

    void Pump() override;
    void ShowMessage(const std::string& text) override;
    int ScreenPixelsPerInch() override;

private:
    TForm1& form_;
};

}  // namespace galerie
