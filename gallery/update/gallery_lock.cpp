#include "gallery/update/gallery_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "gallery/update/manifest.h"

namespace galerie {

namespace {

[[noreturn]] void RefuseLockFile(const std::string& path, const std::string& what) {
    throw EGalleryLockRefused("Zámek galerie „" + path + "“ " + what +
                              "; galerie zůstává beze změny. Smažte ho a spusťte galerie-cli znovu.");
}

// Why a lock file that is there could not be opened, or nothing when none is there.
void RefuseUnopenedLockFile(int folder, const std::string& path, int error) {
    struct stat st {};
    if (::fstatat(folder, kGalleryLockName, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISLNK(st.st_mode)) RefuseLockFile(path, "je symbolický odkaz");
    if (!S_ISREG(st.st_mode)) RefuseLockFile(path, "není obyčejný soubor");
    RefuseLockFile(path, "nelze otevřít (" + SystemReason(error) + ")");
}

// Opens the lock file below the folder's descriptor, so that neither a link in its place
// is followed nor a FIFO waited for, and locks it without waiting.
TFileDescriptor LockedFileIn(const std::string& outputFolder) {
    // An empty folder name fails at the run's folder preparation, with its own message.
    if (outputFolder.empty()) return TFileDescriptor(-1);
    if (!DirectoryExists(outputFolder)) ForceDirectories(outputFolder);
    const TFileDescriptor folder(::open(outputFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) return TFileDescriptor(-1);  // the run meets the same fault

    const std::string path = outputFolder + kGalleryLockName;
    TFileDescriptor file(
        ::openat(folder.Get(), kGalleryLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644));
    if (file.Get() < 0) {
        RefuseUnopenedLockFile(folder.Get(), path, errno);
        // No lock file can be made: nothing can be written in this folder, and the run
        // says so when it tries.
        return TFileDescriptor(-1);
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) RefuseLockFile(path, "není obyčejný soubor");
    int locked = 0;
    do {
        locked = ::flock(file.Get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            throw EGalleryLockRefused("Na galerii „" + outputFolder +
                                      "“ právě pracuje jiný běh programu; zkuste to později.");
        // A file system without locks: the run goes on as runs always did there.
        return TFileDescriptor(-1);
    }
    return file;
}

}  // namespace

TGalleryLock::TGalleryLock(const std::string& outputFolder) : file_(LockedFileIn(outputFolder)) {}

}  // namespace galerie
