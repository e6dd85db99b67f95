#include "cli/cli_host.h"

#include "cli/stop_signal.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie::cli {

std::string TCliHost::SourceAt(int index) {
    if (index < 0 || index >= SourceCount()) throw ListIndexOutOfBounds(index);
    const std::string& path = Sources()[static_cast<std::size_t>(index)];
    progress_.Begin(index + 1, path);  // the reporter announces each photograph once
    return path;
}

void TCliHost::SetProgressMax(int maximum) { progress_.Start(maximum + 1); }

void TCliHost::SetProgressPosition(int position) { progress_.SetDone(position + 1); }

void TCliHost::Pump() {
    // Ctrl-C is a press of the stop command; the run notices it at its next stop test.
    if (StopRequested() && state_ == TRunState::Running) state_ = TRunState::Stopped;
}

void TCliHost::ShowMessage(const std::string& text) {
    progress_.Finish();
    if (!quiet_) messages_ << text << '\n';
}

bool TCliHost::StopWanted() { return StopRequested(); }

}  // namespace galerie::cli
