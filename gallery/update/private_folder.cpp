#include "gallery/update/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace galerie {

namespace {

constexpr mode_t kPrivate = 0700;

// mkdir's mode passes through the umask; chmod sets what a new folder gets exactly.
void MakeOne(const std::string& folder) {
    if (::mkdir(folder.c_str(), kPrivate) == 0) {
        (void)::chmod(folder.c_str(), kPrivate);
        return;
    }
    if (errno != EEXIST) throw EInOutError(kUnableToCreateDirectory);
}

}  // namespace

void MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) throw EInOutError(kUnableToCreateDirectory);
    // Each parent in turn, from the root down; a trailing slash names the folder itself.
    for (std::size_t end = folder.find('/', 1); end != std::string::npos; end = folder.find('/', end + 1))
        if (end + 1 < folder.size()) MakeOne(folder.substr(0, end));
    MakeOne(folder);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) throw EInOutError(kUnableToCreateDirectory);
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) (void)::chmod(folder.c_str(), kPrivate);
}

}  // namespace galerie
