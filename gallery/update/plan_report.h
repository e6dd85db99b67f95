// What a dry run (galerie-cli --update --dry-run) prints of a plan: each conversion with
// the photograph it comes from, moves of whole photographs as ranges of list positions
// ("přesunout  fotografie 2–40 → 12–50"), then copies and deletions file by file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "gallery/update/update_plan.h"

namespace galerie {

// `folder` is the output folder as given, `sources` the list the positions count in.
void PrintPlan(std::ostream& out, const std::string& folder, const std::vector<TWantedOutput>& wanted,
               const TUpdatePlan& plan, const std::vector<std::string>& sources);

}  // namespace galerie
