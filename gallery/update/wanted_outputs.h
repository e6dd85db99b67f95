// The output files that a full run with the current settings and list makes, each with
// what decides its bytes.
#pragma once

#include <string>
#include <vector>

#include "gallery/gallery_settings.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_plan.h"
#include "gallery/update/workflow_host.h"

namespace galerie {

// Preview then display image of every photograph, in list order. A source that cannot be
// read gets no hash (its conversion reports the error in its turn); what reading the
// settings or the watermark picture throws is passed on. A stop the host reports
// (StopWanted: Ctrl-C, the stop command) throws EAbort before the next photograph is hashed.
std::vector<TWantedOutput> WantedOutputs(TGallerySettings& settings, TWorkflowHost& host,
                                         const std::vector<std::string>& sources, TSourceHashCache& hashes);

}  // namespace galerie
