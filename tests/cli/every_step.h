// A file step hook that cuts a run off at its Nth step (every file created, renamed or
// removed, every folder made counts), and a readable comparison of two folders' files.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/file_step_hook.h"

namespace galerie::test {

enum class TStepCut {
    PowerLoss,  // the step fails, and so does every later one: nothing more is written
    Error,      // the step fails as a full disk would; the run may still clean up
    Stop,       // a stop is asked for just before the step
};

class TStepCutter : public TFileStepHook {
public:
    TStepCutter(int at, TStepCut cut, std::function<void()> askForStop)
        : at_(at), cut_(cut), askForStop_(std::move(askForStop)) {}
    void Before(TFileStep, const std::string& path) override {
        if (dead_) throw CannotCreateFile(path, "no power");
        if (++seen_ != at_) return;
        if (cut_ == TStepCut::Stop) return askForStop_();
        dead_ = cut_ == TStepCut::PowerLoss;
        throw CannotCreateFile(path, "injected fault");
    }
    // Whether the run got as far as the step to cut.
    bool Reached() const { return seen_ >= at_; }
    int Seen() const { return seen_; }

private:
    int at_;
    TStepCut cut_;
    std::function<void()> askForStop_;
    int seen_ = 0;
    bool dead_ = false;
};

// "" when both hold the same files with the same bytes; else each name that differs.
inline std::string Differences(const std::map<std::string, std::string>& now,
                               const std::map<std::string, std::string>& expected) {
    std::string text;
    for (const auto& [name, bytes] : now) {
        const auto other = expected.find(name);
        if (other == expected.end())
            text += "extra " + name + "\n";
        else if (other->second != bytes)
            text += "different " + name + "\n";
    }
    for (const auto& [name, bytes] : expected)
        if (!now.count(name)) text += "missing " + name + "\n";
    return text;
}

}  // namespace galerie::test
