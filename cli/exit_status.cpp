#include "cli/exit_status.h"

namespace galerie::cli {

int FinishedRunStatus(std::size_t leftOut, std::size_t listed) {
    if (leftOut == 0) return kExitDone;
    return leftOut < listed ? kExitLeftOut : kExitFailure;
}

std::string UsageErrorText(const std::string& message) {
    return "galerie-cli: " + message + "\nNápověda: galerie-cli --help\n";
}

}  // namespace galerie::cli
