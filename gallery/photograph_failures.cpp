#include "gallery/photograph_failures.h"

namespace galerie {

std::string TPhotographFailures::Name(int index) const {
    const bool listed = index >= 0 && index < static_cast<int>(sources_.size());
    return "Fotografie " + std::to_string(index + 1) +
           (listed ? " (" + sources_[static_cast<std::size_t>(index)] + ")" : std::string());
}

void TPhotographFailures::Failed(int index, const std::exception& error) {
    const std::string message = messageText_ ? messageText_(error) : ErrorBoxText(ErrorMessageOf(error));
    if (!keepGoing_) throw EPhotographFailed(Name(index) + ": " + message);
    {
        std::lock_guard lock(mutex_);
        leftOut_.emplace(index, message);
    }
    if (note_) note_(Name(index) + " vynechána: " + message);
}

bool TPhotographFailures::LeftOut(int index) const {
    std::lock_guard lock(mutex_);
    return leftOut_.count(index) != 0;
}

bool TPhotographFailures::AnyLeftOut() const {
    std::lock_guard lock(mutex_);
    return !leftOut_.empty();
}

std::map<int, std::string> TPhotographFailures::LeftOutPhotographs() const {
    std::lock_guard lock(mutex_);
    return leftOut_;
}

std::string TPhotographFailures::Summary() const {
    std::lock_guard lock(mutex_);
    if (leftOut_.empty()) return {};
    std::string text =
        "Vynechané fotografie: " + std::to_string(leftOut_.size()) + " z " + std::to_string(sources_.size()) + "\n";
    for (const auto& [index, message] : leftOut_) text += "  " + Name(index) + ": " + message + "\n";
    return text;
}

}  // namespace galerie
