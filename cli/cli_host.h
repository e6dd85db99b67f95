// The command line's run host: the photographs as the list, the run's state kept in
// memory, Ctrl-C turned into a press of the stop command at the next pump, progress on
// stderr.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/progress_reporter.h"
#include "gallery/gallery.h"
#include "gallery/update/workflow_host.h"

namespace galerie::cli {

class TCliHost : public TWorkflowHost {
public:
    TCliHost(std::vector<std::string> sources, TProgressReporter& progress, std::ostream& messages, bool quiet)
        : TWorkflowHost(std::move(sources)), progress_(progress), messages_(messages), quiet_(quiet) {}

    int SourceCount() override { return static_cast<int>(Sources().size()); }
    std::string SourceAt(int index) override;
    TRunState RunState() override { return state_; }
    void SetRunState(TRunState state) override { state_ = state; }
    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;
    void Pump() override;
    void ShowMessage(const std::string& text) override;
    void PhotographBegins(int k, const std::string& path) override { progress_.Begin(k, path); }
    bool StopWanted() override;

    TProgressReporter& Progress() { return progress_; }

private:
    TProgressReporter& progress_;
    std::ostream& messages_;
    bool quiet_;
    TRunState state_ = TRunState::Idle;
};

}  // namespace galerie::cli
