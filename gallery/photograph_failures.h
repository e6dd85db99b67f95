// Photographs that cannot be converted. Without keep-going the first one ends the run with
// an error that names it by list position and path. With it, each is reported at once
// through the front end's note (the command line's standard error), left out of the
// gallery, and named again in a summary at the end. Safe to use from several threads.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gallery/conversion_failures.h"
#include "platform/errors.h"

namespace galerie {

// The error that ends a run at a photograph: "Fotografie K (PATH): " and its own message.
class EPhotographFailed : public Exception {
public:
    using Exception::Exception;
};

class TPhotographFailures : public TConversionFailures {
public:
    // `note` takes the line that reports a photograph left out, as it happens.
    using TNote = std::function<void(const std::string& line)>;
    // How the front end words a photograph's error after its name.
    using TMessageText = std::function<std::string(const std::exception& error)>;
    // `messageText` defaults to the error box's text of the error's message.
    TPhotographFailures(const std::vector<std::string>& sources, bool keepGoing, TNote note,
                        TMessageText messageText = nullptr)
        : sources_(sources), keepGoing_(keepGoing), note_(std::move(note)), messageText_(std::move(messageText)) {}

    bool KeepGoing() const override { return keepGoing_; }
    void Failed(int index, const std::exception& error) override;
    bool LeftOut(int index) const override;

    bool AnyLeftOut() const;
    // The closing summary: how many of the photographs were left out, then one line each
    // in list order with its position, path and message. Empty when none was.
    std::string Summary() const;
    // The photographs left out so far: list position (from 0) -> message.
    std::map<int, std::string> LeftOutPhotographs() const;

private:
    // "Fotografie K (PATH)".
    std::string Name(int index) const;

    const std::vector<std::string>& sources_;
    bool keepGoing_;
    TNote note_;
    TMessageText messageText_;
    mutable std::mutex mutex_;
    std::map<int, std::string> leftOut_;  // list position (from 0) -> message
};

}  // namespace galerie
