// A file written beside its target and renamed onto it when complete, so a write that
// fails or is interrupted never leaves a half-written file where a good one stood. A
// target below the run's write territory (folder_beneath.h) is reached through it: a
// symbolic link on its way is refused ("Too many levels of symbolic links"), and a link
// at the target's own name is replaced, never written through.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace galerie {

// The temporary file's name is the target's with this and a random suffix after it.
inline constexpr const char* kTemporaryFileMarker = ".~";

class TReplaceFile {
public:
    // Creates a new temporary file in the target's folder. Fails, like creating or
    // truncating the target itself would, when the folder is missing, the target is a
    // folder or cannot be written: EFCreateError "Cannot create file "%s". %s" with the
    // target's path and the system's reason. With `permissions` the file gets exactly
    // those; without, a replaced file's own, a new file's as the umask leaves them.
    explicit TReplaceFile(std::string target, std::optional<mode_t> permissions = std::nullopt);
    // Without Commit the temporary file is removed and the target left as it was.
    ~TReplaceFile();
    TReplaceFile(const TReplaceFile&) = delete;
    TReplaceFile& operator=(const TReplaceFile&) = delete;

    // Appends bytes; a failed write throws the error above.
    void Write(const std::string& bytes);
    void Write(const void* bytes, std::size_t count);
    // Flushes to disk and renames the file onto the target.
    void Commit();

private:
    [[noreturn]] void Fail(int errorNumber) const;

    std::string target_;
    // The folder the names below are taken in: the territory's folder of the target, or
    // the working folder (AT_FDCWD) with both names as whole paths.
    TFileDescriptor parent_{-1};
    int folder_ = -1;
    std::string targetName_, temporaryName_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

// A complete file left under its temporary name for its owner to rename onto the target
// later; both are names below the write territory.
struct TDeferredCommit {
    std::string target;
    std::string temporary;
};

// While alive, Commit of a target below the write territory syncs the file but leaves it
// under its temporary name and appends both names to `into`: an update writes everything
// new before it changes a name the published page links. The owner of `into` renames or
// removes the files.
class TDeferredCommitScope {
public:
    explicit TDeferredCommitScope(std::vector<TDeferredCommit>& into);
    ~TDeferredCommitScope();
    TDeferredCommitScope(const TDeferredCommitScope&) = delete;
    TDeferredCommitScope& operator=(const TDeferredCommitScope&) = delete;

private:
    std::vector<TDeferredCommit>* previous_;
};

}  // namespace galerie
