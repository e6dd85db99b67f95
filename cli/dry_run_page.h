// The dry run's word on the page: the page the update would write is made in a private
// temporary folder with the same settings and compared byte for byte with the one there.
#pragma once

#include <string>

#include "cli/cli_host.h"
#include "cli/options.h"

namespace galerie::cli {

// "stránka    <folder>index.htm se změní" (or "se nezmění", or, when the page cannot be
// made apart from its images, as the modern theme's cells read the previews' sizes,
// that it is written again).
std::string DryRunPageLine(const TCliOptions& options, TCliHost& host);

}  // namespace galerie::cli
