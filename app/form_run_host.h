// The run's front end in the window: ListBox1's rows, Button2's caption, ProgressBar1,
// Qt's event processing as the pump and the plain message box.
#pragma once

#include <string>

#include "gallery/run_host.h"

namespace galerie {

// The generate command's captions. The caption is the window's only record of the run's
// state; comparisons are exact and case-sensitive.
inline constexpr const char* kCaptionInitial = "Generovat ";  // Idle, with one trailing blank
inline constexpr const char* kCaptionStopped = "Generovat";
inline constexpr const char* kCaptionRunning = "Zastavit";

// "Zastavit" is Running and "Generovat" is Stopped; any other caption, the initial one
// among them, is Idle.
TRunState RunStateOfCaption(const std::string& caption);
const char* CaptionOfRunState(TRunState state);

class TForm1;

class TFormRunHost : public TRunHost {
public:
    explicit TFormRunHost(TForm1& form) : form_(form) {}

    int SourceCount() override;
    std::string SourceAt(int index) override;

    TRunState RunState() override;
    void SetRunState(TRunState state) override;

    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;

    void Pump() override;
    void ShowMessage(const std::string& text) override;
    int ScreenPixelsPerInch() override;

    // While a run records its outputs, what the engine decoded for each output and wrote
    // goes to the recording host (null: nowhere, as before).
    void RecordConversionsIn(TRunHost* recorder) { recorder_ = recorder; }
    void SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes) override;
    void OutputWritten(const std::string& target) override;

private:
    TForm1& form_;
    TRunHost* recorder_ = nullptr;
};

}  // namespace galerie
