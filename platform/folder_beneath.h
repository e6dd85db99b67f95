// A folder opened once, and the names below it reached from its descriptor one part at a
// time, never through a symbolic link and never out of it. A gallery's output folder is
// often shared with others (a synced or web folder), so a link planted there must not
// lead a write, rename or deletion into the user's other files.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace galerie {

class TFolderBeneath {
public:
    // Opens the folder itself, following links on its own path: the user named it. Throws
    // "Cannot open file "%s". %s" when it cannot be opened as a folder.
    explicit TFolderBeneath(const std::string& folder);

    // The folder's path as given; names below it are joined to it without a separator.
    const std::string& Path() const { return path_; }

    // The name below the folder that a path spells (Path() then a relative rest, in one
    // spelling: "obr//./001.jpg" is "obr/001.jpg"); nothing for a path that does not start
    // with Path(), or whose rest is empty or climbs out with "..".
    std::optional<std::string> NameOf(const std::string& path) const;

    // The folder holding `name` (its parent parts walked without following a link), or
    // -1 with errno set: ELOOP for a link on the way, ENOTDIR, ENOENT...
    TFileDescriptor OpenParent(const std::string& name) const;
    // The folder `name` itself, walked the same way; "" is the folder. -1 with errno.
    TFileDescriptor OpenFolder(const std::string& name) const;

    // The state of the name itself (a link is a link); false when it is not reachable.
    bool StatOf(const std::string& name, struct stat& st) const;
    bool IsRegularFile(const std::string& name) const;
    // The first part of `name` on the way down that is a symbolic link ("obr" for
    // "obr/x/001.jpg" when obr is one); nothing when none is.
    std::optional<std::string> FirstLinkOn(const std::string& name) const;

    // Opens a regular file for reading without waiting (a FIFO is refused, not waited
    // for); -1 with errno otherwise (ELOOP for a link, EINVAL for anything not regular).
    TFileDescriptor OpenRegularForReading(const std::string& name) const;

    // Renames within the folder; the names' own entries move, a link is never followed.
    // Throws "Cannot create file "%s". %s" naming the target.
    void Rename(const std::string& from, const std::string& to) const;
    // Removes the entry (a missing one is no error). Throws as Rename, naming the path.
    void Remove(const std::string& name) const;
    // Removes the folder if it is empty; true when it went.
    bool RemoveEmptyFolder(const std::string& name) const;
    // The entries of a folder below (no "." or ".."); empty when it cannot be read.
    std::vector<std::string> List(const std::string& folderName) const;

private:
    std::string path_;
    TFileDescriptor descriptor_;
};

// The folder whose files a run writes. While a scope is alive, every TReplaceFile whose
// target lies below the folder is written through it (TFolderBeneath); other targets and
// runs without a scope are written by path as always. Set before any writer thread starts
// and kept until they have ended.
class TWriteTerritoryScope {
public:
    explicit TWriteTerritoryScope(const TFolderBeneath& folder);
    ~TWriteTerritoryScope();
    TWriteTerritoryScope(const TWriteTerritoryScope&) = delete;
    TWriteTerritoryScope& operator=(const TWriteTerritoryScope&) = delete;

private:
    const TFolderBeneath* previous_;
};

// The folder of the innermost live scope, or null.
const TFolderBeneath* WriteTerritory();

}  // namespace galerie
