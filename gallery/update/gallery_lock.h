// One run per gallery: a run that changes the output folder holds an exclusive lock on a
// file in it for as long as the run lasts, so that two runs never write the same images,
// temporaries and manifest at once.
#pragma once

#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {

// A run that must not begin: the gallery is locked by another run, or its lock file is
// not a file the program made. The message is the Czech text for the user.
class EGalleryLockRefused : public Exception {
public:
    using Exception::Exception;
};

// The lock on an output folder, taken by the constructor and held until destruction
// (the end of the run, or of the process). The lock file is never deleted: a run waiting
// for it would otherwise lock a file that the next run no longer sees.
class TGalleryLock {
public:
    // The lock file is OutputFolder + kGalleryLockName (gallery/update/manifest.h).
    // Creates the output folder when it is missing, as the run would, and takes the lock
    // without waiting. Throws EGalleryLockRefused when another run holds it, or when the
    // lock file is a symbolic link, no regular file or one that cannot be opened; nothing
    // in the folder is changed then. A folder in which the lock file cannot be made at
    // all is left to the run, which meets the same fault when it writes there and reports
    // it as it always has.
    explicit TGalleryLock(const std::string& outputFolder);

private:
    TFileDescriptor file_;
};

}  // namespace galerie
