// The window's host for the workflows that need the photographs fixed for the whole run
// (an update, a full run that records its outputs): the list as it is when the run
// starts, everything else (the run state, progress, pump, boxes) the form's own.
#pragma once

#include <string>
#include <vector>

#include "gallery/update/workflow_host.h"

namespace galerie {

class TWindowWorkflowHost : public TWorkflowHost {
public:
    // Whether a stop is looked at where the workflow works long without pumping (hashing
    // the photographs). An update is running from its start, so a press of the generate
    // command asks it to stop; a full run hashes before it starts, when there is no run to
    // stop yet (the form ignores the press then).
    enum class TStopBeforeRun { NotLookedAt, LookedAt };

    TWindowWorkflowHost(TRunHost& form, TStopBeforeRun stop);

    int SourceCount() override;
    std::string SourceAt(int index) override;

    TRunState RunState() override { return form_.RunState(); }
    void SetRunState(TRunState state) override { form_.SetRunState(state); }
    void SetProgressMax(int maximum) override { form_.SetProgressMax(maximum); }
    void SetProgressPosition(int position) override { form_.SetProgressPosition(position); }
    void Pump() override { form_.Pump(); }
    void ShowMessage(const std::string& text) override { form_.ShowMessage(text); }
    int ScreenPixelsPerInch() override { return form_.ScreenPixelsPerInch(); }

    // The window shows its progress on its bar; there is no line to announce a photograph on.
    void PhotographBegins(int, const std::string&) override {}
    // Pumps, so the window stays responsive; then, when a stop is looked at, whether the
    // state says stopped: a press of the generate command asks an update to stop as it
    // asks a run.
    bool StopWanted() override;

private:
    TRunHost& form_;
    TStopBeforeRun stop_;
};

// The host's list, read entry by entry once.
std::vector<std::string> SourceListOf(TRunHost& host);

}  // namespace galerie
