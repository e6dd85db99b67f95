// A run with several photographs converted at once, one worker thread each. Every file
// comes out byte for byte as in a run on one thread; only the order of writing differs.
#pragma once

#include "cli/cli_host.h"
#include "gallery/conversion_failures.h"
#include "gallery/gallery_settings.h"

namespace galerie::cli {

// The cores a run keeps busy; 0 means every core.
int EffectiveJobs(int requested);

// The run of the generate command with `jobs` conversions in flight: folders, every
// photograph, then the page and the completion message. The run keeps `jobs` cores busy:
// with fewer photographs left than jobs, the resamplings of those in flight share the
// idle cores. A stop request (Ctrl-C) ends it with EAbort once the conversions in flight
// have stopped; the first error (of the lowest photograph number) is raised after every
// thread has ended. Failures of photographs go to `failures` when given, as in a run on
// one thread.
void RunParallel(TGallerySettings& settings, TCliHost& host, int jobs, TConversionFailures* failures = nullptr);

}  // namespace galerie::cli
