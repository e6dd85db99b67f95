/*
 * Copies the form's source list once, at construction, so later changes to that list don't shift a
 * workflow's indexes, while stop checks still ask the live form.
 */
#include "app/window_workflow_host.h"

#include "platform/errors.h"

namespace galerie {

std::vector<std::string> SourceListOf(TRunHost& host) {
    std::vector<std::string> sources;
    const int count = host.SourceCount();
    // A negative count cast to size_t would be huge and make reserve throw.
    sources.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) sources.push_back(host.SourceAt(i));
    return sources;
}

TWindowWorkflowHost::TWindowWorkflowHost(TRunHost& form, TStopBeforeRun stop)
    : TWorkflowHost(SourceListOf(form)), form_(form), stop_(stop) {}

int TWindowWorkflowHost::SourceCount() { return static_cast<int>(Sources().size()); }

std::string TWindowWorkflowHost::SourceAt(int index) {
    if (index < 0 || index >= SourceCount()) throw ListIndexOutOfBounds(index);
    return Sources()[static_cast<std::size_t>(index)];
}

bool TWindowWorkflowHost::StopWanted() {
    // Pumped before the state is read, so a stop pressed meanwhile counts at once.
    form_.Pump();
    return stop_ == TStopBeforeRun::LookedAt && form_.RunState() == TRunState::Stopped;
}

}  // namespace galerie
