// Files that look like the program's images but that no record vouches for: what a run
// without a manifest left (the window of an older version, a manifest deleted), or an
// output someone edited by hand. An update names them and deletes them only when asked
// (--adopt); a full run says how many recorded files it no longer writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gallery/update/manifest.h"
#include "gallery/update/update_plan.h"
#include "platform/folder_beneath.h"

namespace galerie {

// Names below the output folder spelled exactly as the program names an image (an image
// folder, a prefix, the list position as ImageStem writes it, an ending of kOutputImages)
// under the current image folder and prefix or under those of a name `recorded` holds,
// that are regular files no record owns, no output of this run takes, and no photograph
// of the list is (`isSourcePhotograph`, by path). Sorted.
std::vector<std::string> LeftOutputFiles(const TFolderBeneath& folder, const std::string& imageFolder,
                                         const std::string& prefix, const TManifest& recorded, const TOwnedFiles& owned,
                                         const std::vector<TWantedOutput>& wanted,
                                         const std::function<bool(const std::string&)>& isSourcePhotograph);

// How many names the manifest records that the outputs of this run do not take, and
// that are still there: what a full run leaves for an update to delete.
int RecordedFilesNotWritten(const TFolderBeneath& folder, const TManifest& recorded,
                            const std::vector<TWantedOutput>& wanted);

}  // namespace galerie
