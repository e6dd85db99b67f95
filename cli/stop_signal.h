// Ctrl-C as a stop request: the first SIGINT only raises a flag that the run's pump turns
// into a press of the stop command; a second one ends the program the usual way.
#pragma once

namespace galerie::cli {

void InstallStopSignal();
bool StopRequested();

}  // namespace galerie::cli
