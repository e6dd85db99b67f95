#include "platform/path_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <linux/magic.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace galerie {

namespace {

namespace fs = std::filesystem;

// What changes a folder entry: a name made, removed or moved in or out, and the
// attributes (search permission decides whether a path still leads anywhere).
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Any of these ends what the watch knows: the folder itself moved or vanished, its watch
// was dropped, or the kernel's queue overflowed and events were lost.
constexpr std::uint32_t kWatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;

// Symbolic links followed in one path before it counts as a loop, as the kernel does.
constexpr int kMaxLinks = 40;

// File systems whose every change is made by this machine's kernel, so that inotify
// reports it. Network and user-space file systems are left out: there another machine or
// process may change a folder without an event.
bool LocalFileSystem(const std::string& folder) {
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0) return false;
    switch (static_cast<unsigned long>(info.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
        case TMPFS_MAGIC:
        case RAMFS_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC:
        case MSDOS_SUPER_MAGIC:
        case EXFAT_SUPER_MAGIC:
        case SQUASHFS_MAGIC:
        case ISOFS_SUPER_MAGIC:
        case 0x2FC12FC1:  // ZFS
        case 0x5346544E:  // NTFS (the kernel's driver)
            return true;
        default: return false;
    }
}

// The parts of a path, the first last, so that the next part is taken off the back.
std::vector<std::string> PartsReversed(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return {parts.rbegin(), parts.rend()};
}

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ParentOf(const std::string& folder) {
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? std::string("/") : folder.substr(0, slash);
}

std::optional<std::string> LinkTarget(const std::string& path, std::size_t size) {
    std::string target(size > 0 ? size + 1 : PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return std::nullopt;  // gone or grown meanwhile
    target.resize(static_cast<std::size_t>(n));
    return target;
}

}  // namespace

TPathWatch::TPathWatch(const std::vector<std::string>& paths) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const std::string& path : paths) {
        if (!Watching()) return;
        WatchPath(path);
    }
}

TPathWatch::~TPathWatch() { GiveUp(); }

void TPathWatch::GiveUp() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void TPathWatch::WatchPath(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    const std::string absolute = fs::absolute(path, ec).string();
    if (ec) {
        GiveUp();
        return;
    }
    // Most paths share a few folders: each folder as written is resolved once.
    const std::size_t slash = absolute.rfind('/');
    const std::string written = absolute.substr(0, slash);
    const std::string name = absolute.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        Resolve("/", PartsReversed(absolute));
        return;
    }
    auto [known, added] = resolvedFolders_.try_emplace(written);
    if (added) known->second = Resolve("/", PartsReversed(written));
    if (known->second) Resolve(*known->second, {name});
}

std::optional<int> TPathWatch::WatchFolder(const std::string& folder) {
    if (const auto known = watches_.find(folder); known != watches_.end()) return known->second;
    if (!LocalFileSystem(folder)) {
        GiveUp();
        return std::nullopt;
    }
    const int watch = ::inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (watch < 0) {
        GiveUp();
        return std::nullopt;
    }
    watches_.emplace(folder, watch);
    return watch;
}

std::optional<std::string> TPathWatch::Resolve(std::string folder, std::vector<std::string> parts) {
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.back());
        parts.pop_back();
        if (part == ".") continue;
        if (part == "..") {
            // The folder was reached from the top, so its entry in its parent is watched.
            folder = ParentOf(folder);
            continue;
        }
        // The folder is watched before the name is looked up in it: a change after the
        // look-up cannot pass unseen.
        const std::optional<int> watch = WatchFolder(folder);
        if (!watch) return std::nullopt;
        entries_.insert({*watch, part});
        const std::string child = Join(folder, part);
        struct stat st {};
        if (::lstat(child.c_str(), &st) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            const std::optional<std::string> target = LinkTarget(child, static_cast<std::size_t>(st.st_size));
            if (!target || ++links > kMaxLinks) return std::nullopt;
            for (std::string& next : PartsReversed(*target)) parts.push_back(std::move(next));
            if (!target->empty() && target->front() == '/') folder.assign(1, '/');  // from the top
            continue;
        }
        if (!parts.empty() && !S_ISDIR(st.st_mode)) return std::nullopt;
        folder = child;
    }
    return folder;
}

bool TPathWatch::Changed() {
    if (changed_ || !Watching()) return changed_;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) changed_ = true;  // nothing more can be vouched for
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name(event->name, ::strnlen(event->name, event->len));
            if ((event->mask & kWatchLost) != 0 || (name.empty() && (event->mask & IN_ATTRIB) != 0) ||
                entries_.count(TEntry{event->wd, name}) != 0)
                changed_ = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return changed_;
}

}  // namespace galerie
