// The renames that put an update's files where its new page links them. Each step is
// remembered until the page is written, so that an update that cannot get there puts
// every name back as the published page links it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace galerie {

class TUpdateFiles;

class TPublication {
public:
    // `folder` is the output folder; names are below it.
    TPublication(TUpdateFiles& files, std::string folder) : files_(files), folder_(std::move(folder)) {}

    // Renames, and remembers it once done.
    void Rename(const std::string& from, const std::string& to);
    // Remembers a file made where nothing was.
    void Made(const std::string& name) { steps_.push_back({name, ""}); }
    // Takes every remembered step back, the last first; false when one of them could not be.
    bool TakeBack() noexcept;
    // The page links the new names now: nothing is taken back any more.
    void Keep() { steps_.clear(); }

private:
    struct TStep {
        std::string from, to;  // `to` empty: a file made at `from`
    };
    TUpdateFiles& files_;
    std::string folder_;
    std::vector<TStep> steps_;
};

}  // namespace galerie
