// galerie-cli's handling of photographs that cannot be converted. Without --keep-going the
// first one ends the run with an error that names it by list position and path. With it,
// each is reported on standard error at once, left out of the gallery, and named again in
// a summary at the end. Safe to use from several threads.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/progress_reporter.h"
#include "gallery/conversion_failures.h"
#include "platform/errors.h"

namespace galerie::cli {

// The error that ends a run at a photograph: "Fotografie K (PATH): " and its own message.
class EPhotographFailed : public Exception {
public:
    using Exception::Exception;
};

class TPhotographFailures : public TConversionFailures {
public:
    TPhotographFailures(const std::vector<std::string>& sources, bool keepGoing, TProgressReporter& progress)
        : sources_(sources), keepGoing_(keepGoing), progress_(progress) {}

    bool KeepGoing() const override { return keepGoing_; }
    void Failed(int index, const std::exception& error) override;
    bool LeftOut(int index) const override;

    bool AnyLeftOut() const;
    // The closing summary: how many of the photographs were left out, then one line each
    // in list order with its position, path and message. Empty when none was.
    std::string Summary() const;

private:
    // "Fotografie K (PATH)".
    std::string Name(int index) const;

    const std::vector<std::string>& sources_;
    bool keepGoing_;
    TProgressReporter& progress_;
    mutable std::mutex mutex_;
    std::map<int, std::string> leftOut_;  // list position (from 0) -> message
};

}  // namespace galerie::cli
