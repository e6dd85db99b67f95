#include "cli/stop_signal.h"

#include <atomic>
#include <csignal>

namespace galerie::cli {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void OnInterrupt(int) {
    g_stop.store(true);
    std::signal(SIGINT, SIG_DFL);  // a second Ctrl-C ends the program at once
}

}  // namespace

void InstallStopSignal() { std::signal(SIGINT, OnInterrupt); }

bool StopRequested() { return g_stop.load(); }

}  // namespace galerie::cli
