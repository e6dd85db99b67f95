// The gallery's manifest: which files of the output folder galerie-cli made, with each
// file's content hash and what it was made from (its source photograph's content hash
// and its recipe). The output folder is published as it is, so the manifest names no
// source, user or machine: only the outputs, by their names relative to the folder.
//
// A record is trusted only while its file still holds the recorded bytes; a name may have
// several records while an update moves files around. A pending name is one that a run
// was about to write: the file there is the program's own, whatever it holds, but it is
// never taken as any particular output.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"

namespace galerie {

inline constexpr const char* kManifestName = "galerie-manifest.json";
// The file a run holds locked in the output folder (gallery/update/gallery_lock.h); never an output.
inline constexpr const char* kGalleryLockName = "galerie.lock";

// A manifest that is damaged, or written by a newer version of the program.
class EManifestError : public Exception {
public:
    using Exception::Exception;
};

// A manifest written by a newer version of the program: it is that program's, and is
// never replaced.
class ENewerManifest : public EManifestError {
public:
    using EManifestError::EManifestError;
};

struct TOutputRecord {
    std::string name;    // relative to the output folder, see NormalOutputName
    std::string hash;    // the file's content hash
    std::string source;  // the source photograph's content hash
    std::string recipe;  // canonical JSON text of the output's recipe
    bool operator==(const TOutputRecord&) const = default;
};

struct TManifest {
    std::vector<TOutputRecord> outputs;
    std::set<std::string> pending;
};

// The name of an output below the output folder in one spelling ("obr//./001.jpg" is
// "obr/001.jpg"); empty for a name that leaves the folder (".." or nothing left), which is
// never recorded, moved or deleted.
std::string NormalOutputName(const std::string& name);

// Reads OutputFolder + kManifestName; nothing when there is no such file. A manifest that
// cannot be read or is damaged throws EManifestError, one from a newer version
// ENewerManifest.
std::optional<TManifest> ReadManifest(const std::string& outputFolder);

// The manifest in `bytes`, as ReadManifest reads it; `path` names it in the errors. Nesting
// deeper than kMaxJsonDepth (json_bounds.h), or records that would take more than a small
// multiple of the text's size in memory, are refused as damage.
TManifest ParseManifest(std::string_view bytes, const std::string& path);

// The manifest's text as WriteManifest writes it.
std::string ManifestText(const TManifest& manifest);

// Writes the manifest atomically (beside it, then renamed into place). A record whose name
// is not UTF-8 is left out: it could not be found again.
void WriteManifest(const std::string& outputFolder, const TManifest& manifest);

}  // namespace galerie
