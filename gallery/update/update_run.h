// An update (galerie-cli --update): makes the output folder what a full run with the same arguments
// makes, doing only the work that differs: outputs in place stay, outputs under another
// name are renamed, only what is new or changed is converted, and the files of earlier
// runs that no longer belong are deleted. The page is always written again. A full run
// records its outputs too, so that the next update starts from it.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "gallery/conversion_failures.h"
#include "gallery/gallery_settings.h"
#include "gallery/update/manifest.h"
#include "gallery/update/workflow_host.h"

namespace galerie {

// The file operations of an update; tests put faults into them.
class TUpdateFiles {
public:
    virtual ~TUpdateFiles() = default;
    // Both throw "Cannot create file "%s". %s" on failure.
    virtual void Rename(const std::string& from, const std::string& to);
    virtual void Remove(const std::string& path);
    virtual void WriteManifest(const std::string& outputFolder, const TManifest& manifest);
};

struct TUpdateCounts {
    int converted = 0;  // photographs with at least one output converted
    int reused = 0;     // photographs whose outputs were all there, renamed or copied
    int deleted = 0;    // files of earlier runs deleted
};

struct TUpdateSettings {
    bool dryRun = false;      // print the plan to `report` and change nothing
    std::string cacheFolder;  // the source hash cache; empty for none
    std::ostream* report = nullptr;
    TUpdateFiles* files = nullptr;  // null: the real ones
    // Photographs that fail go here, as in a full run; with KeepGoing each is left out with
    // all its files, and the page goes on without it. Null: the first error ends the update.
    TConversionFailures* failures = nullptr;
    // Files the update leaves alone although a run of the program once wrote to them are
    // reported here; null: not reported.
    std::ostream* warnings = nullptr;
    // Files that look like the program's images but that no record vouches for
    // (LeftOutputFiles) are deleted too; without it they are only named on `warnings`.
    bool adopt = false;
};

// The update. Throws EManifestError, before anything changes, when the manifest cannot be
// trusted; a stop request is EAbort. Whatever ends it, the manifest written last describes
// the folder as it was left, so that the next update finishes the work.
TUpdateCounts RunUpdate(TGallerySettings& settings, TWorkflowHost& host, const TUpdateSettings& options);

// A full run (`run`, which makes every output) that also records its outputs in the
// manifest. Records of earlier runs are kept for files it did not write, so a later update
// still deletes them; nothing is deleted here. A damaged manifest is replaced by this
// run's record, one from a newer version left as it is, each with a warning on `warnings`.
void RunFullAndRecord(TGallerySettings& settings, TWorkflowHost& host, const std::string& cacheFolder,
                      std::ostream& warnings, const std::function<void()>& run);

// "Převedeno fotografií: 1, znovu použito: 11, smazáno souborů: 6."
std::string UpdateSummary(const TUpdateCounts& counts, bool dryRun);

}  // namespace galerie
