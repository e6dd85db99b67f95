// The exit statuses of galerie-cli, as the manual page and the README list them.
#pragma once

#include <cstddef>
#include <string>

namespace galerie::cli {

constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;    // the run failed, or not one photograph made it into the gallery
constexpr int kExitUsage = 2;      // the command line asks for something impossible
constexpr int kExitLeftOut = 3;    // the gallery was written with photographs left out (--keep-going)
constexpr int kExitStopped = 130;  // Ctrl-C, as a shell reports a process that SIGINT ended

// The status of a run that went to its end with `leftOut` of its `listed` photographs
// left out: a gallery without a single photograph is no gallery written.
int FinishedRunStatus(std::size_t leftOut, std::size_t listed);

// What a usage error prints: the one message and where the whole help is, so that the line
// that matters stays on the screen.
std::string UsageErrorText(const std::string& message);

}  // namespace galerie::cli
