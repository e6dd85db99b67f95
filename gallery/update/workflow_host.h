// The run host of the workflows that need a fixed list of photographs: an update, a full
// run that records its outputs, a parallel run. The list is taken once when the host is
// made, so the source check and the manifest see the same photographs as the conversions.
// The command line's host is one; the window makes one from its list for each such run.
#pragma once

#include <string>
#include <vector>

#include "gallery/run_host.h"
#include "gallery/update/converted_sources.h"
#include "platform/file_set.h"

namespace galerie {

class TWorkflowHost : public TRunHost {
public:
    explicit TWorkflowHost(std::vector<std::string> sources) : sources_(std::move(sources)), sourceFiles_(sources_) {}

    const std::vector<std::string>& Sources() const { return sources_; }
    // The photographs, identified once for the run's source check.
    const TFileSet& SourceFiles() const { return sourceFiles_; }
    bool IsSourcePhotograph(const std::string& path) override { return sourceFiles_.Contains(path); }

    // Where the conversions of a run are recorded (null: nowhere); see TConvertedSources.
    void RecordConversionsIn(TConvertedSources* converted) { converted_ = converted; }
    TConvertedSources* Conversions() const { return converted_; }
    void SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes) override {
        if (converted_) converted_->Taken(target, bytes);
    }
    void OutputWritten(const std::string& target) override {
        if (converted_) converted_->Written(target);
    }

    // An update is about to convert photograph k (from 1) of the ones it converts.
    virtual void PhotographBegins(int k, const std::string& path) = 0;
    // True once the user has asked to stop; looked at where a workflow works for long
    // without pumping (hashing every photograph before an update).
    virtual bool StopWanted() = 0;

private:
    std::vector<std::string> sources_;
    TFileSet sourceFiles_;
    TConvertedSources* converted_ = nullptr;
};

}  // namespace galerie
