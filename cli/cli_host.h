// The command line's run host: the photographs as the list, the run's state kept in
// memory, Ctrl-C turned into a press of the stop command at the next pump, progress on
// stderr.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/progress_reporter.h"
#include "cli/update/converted_sources.h"
#include "gallery/gallery.h"
#include "gallery/run_host.h"
#include "platform/file_set.h"

namespace galerie::cli {

class TCliHost : public TRunHost {
public:
    TCliHost(std::vector<std::string> sources, TProgressReporter& progress, std::ostream& messages, bool quiet)
        : sources_(std::move(sources)),
          sourceFiles_(sources_),
          progress_(progress),
          messages_(messages),
          quiet_(quiet) {}

    int SourceCount() override { return static_cast<int>(sources_.size()); }
    std::string SourceAt(int index) override;
    bool IsSourcePhotograph(const std::string& path) override;
    TRunState RunState() override { return state_; }
    void SetRunState(TRunState state) override { state_ = state; }
    void SetProgressMax(int maximum) override;
    void SetProgressPosition(int position) override;
    void Pump() override;
    void ShowMessage(const std::string& text) override;
    void SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes) override;
    void OutputWritten(const std::string& target) override;

    TProgressReporter& Progress() { return progress_; }
    const std::vector<std::string>& Sources() const { return sources_; }
    // The photographs, identified once for the run's source check.
    const TFileSet& SourceFiles() const { return sourceFiles_; }
    // Where the conversions of a run are recorded (null: nowhere); see TConvertedSources.
    void RecordConversionsIn(TConvertedSources* converted) { converted_ = converted; }
    TConvertedSources* Conversions() const { return converted_; }

private:
    std::vector<std::string> sources_;
    TFileSet sourceFiles_;
    TProgressReporter& progress_;
    std::ostream& messages_;
    bool quiet_;
    TRunState state_ = TRunState::Idle;
    TConvertedSources* converted_ = nullptr;
};

}  // namespace galerie::cli
