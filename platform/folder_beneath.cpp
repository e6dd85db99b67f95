/*
 * Reaches names below an opened folder by walking them part by part with openat, so that no link
 * among those parts is followed. A name is first split into normalised parts; the file operations
 * then open the parent folder and act on the last part relative to that descriptor, not on a full
 * path. Walks report failure as descriptor -1 with errno, which the throwing operations turn into
 * messages. The current write folder is one process-wide pointer that scope objects set and
 * restore.
 */
#include "platform/folder_beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "platform/errors.h"
#include "platform/file_step_hook.h"

namespace galerie {

namespace {

// The parts of a name as the walk takes them (none for the folder itself); nothing when
// the name climbs out, is absolute or holds a NUL.
std::optional<std::vector<std::string>> PartsOf(const std::string& name) {
    // A NUL would make c_str() stop early, so another name would be opened than the one checked;
    // an absolute path would make openat ignore the folder descriptor.
    if (name.find('\0') != std::string::npos || (!name.empty() && name.front() == '/')) return std::nullopt;
    std::vector<std::string> parts;
    // Normalising is textual: "a/../b" becomes "b" without looking at a, while "a/../../b" keeps a
    // leading ".." and is refused. A trailing slash yields an empty part, dropped below.
    for (const auto& part : std::filesystem::path(name).lexically_normal()) {
        const std::string text = part.string();
        if (text == "..") return std::nullopt;
        if (!text.empty() && text != ".") parts.push_back(text);
    }
    return parts;
}

// The parts of a name of something below the folder; nothing when it names no such thing.
std::optional<std::vector<std::string>> PartsBelow(const std::string& name) {
    auto parts = PartsOf(name);
    // "", "." and "a/.." all name the folder itself and leave no last part to act on.
    if (parts && parts->empty()) return std::nullopt;
    return parts;
}

// One step down: a folder entry that is a folder and not a link.
int StepInto(int folder, const std::string& part) {
    // O_NOFOLLOW guards only the last component of a path, which is why each call takes a single
    // part.
    return ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Walks `count` parts of `parts` down from `root`; -1 with errno on the first refusal.
TFileDescriptor Walk(int root, const std::vector<std::string>& parts, std::size_t count) {
    // Works on a duplicate, so the caller's root stays open and the result can be closed by its
    // owner even when count is 0. If duplicating fails, the loop is skipped and -1 is returned.
    TFileDescriptor at(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    for (std::size_t i = 0; i < count && at.Get() >= 0; ++i) {
        TFileDescriptor next(StepInto(at.Get(), parts[i]));
        if (next.Get() < 0) {
            // O_NOFOLLOW on a link says ELOOP, or ENOTDIR together with O_DIRECTORY.
            const int err = errno;
            struct stat st {};
            const bool link =
                ::fstatat(at.Get(), parts[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            // The folder is closed before errno is set, since closing may overwrite it.
            at = TFileDescriptor(-1);
            errno = link ? ELOOP : err;
            return at;
        }
        at = std::move(next);
    }
    return at;
}

// Not owned; null while no scope is alive. Access is not synchronised.
const TFolderBeneath* g_territory = nullptr;

}  // namespace

// An empty folder opens the current directory, but path_ stays empty, so NameOf then recognises no
// path.
TFolderBeneath::TFolderBeneath(const std::string& folder)
    : path_(folder), descriptor_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (descriptor_.Get() < 0)
        throw EFOpenError(FormatMessage("Cannot open file \"%s\". %s", {folder, SystemReason(errno)}));
}

std::optional<std::string> TFolderBeneath::NameOf(const std::string& path) const {
    // The trailing slash is required: without it "/web" would also match "/website/a.jpg".
    if (path_.empty() || path_.back() != '/' || !path.starts_with(path_)) return std::nullopt;
    const auto parts = PartsBelow(path.substr(path_.size()));
    if (!parts) return std::nullopt;
    std::string name;
    for (const auto& part : *parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

TFileDescriptor TFolderBeneath::OpenParent(const std::string& name) const {
    const auto parts = PartsBelow(name);
    if (!parts) {
        errno = EINVAL;
        return TFileDescriptor(-1);
    }
    // For "obr/x/001.jpg" this walks obr and x and leaves 001.jpg unexamined. PartsBelow never
    // returns an empty list, so the subtraction cannot wrap.
    return Walk(descriptor_.Get(), *parts, parts->size() - 1);
}

TFileDescriptor TFolderBeneath::OpenFolder(const std::string& name) const {
    const auto parts = PartsOf(name);
    if (!parts) {
        errno = EINVAL;
        return TFileDescriptor(-1);
    }
    return Walk(descriptor_.Get(), *parts, parts->size());
}

namespace {

// Called only once OpenParent has accepted the name, so it has a last part.
std::string LastPart(const std::string& name) { return PartsBelow(name)->back(); }

}  // namespace

bool TFolderBeneath::StatOf(const std::string& name, struct stat& st) const {
    const TFileDescriptor parent = OpenParent(name);
    // The parent is tested first because LastPart needs a name that OpenParent has accepted.
    return parent.Get() >= 0 && ::fstatat(parent.Get(), LastPart(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool TFolderBeneath::IsRegularFile(const std::string& name) const {
    struct stat st {};
    return StatOf(name, st) && S_ISREG(st.st_mode);
}

std::optional<std::string> TFolderBeneath::FirstLinkOn(const std::string& name) const {
    const auto parts = PartsOf(name);
    if (!parts) return std::nullopt;
    TFileDescriptor at(::fcntl(descriptor_.Get(), F_DUPFD_CLOEXEC, 0));
    std::string walked;
    for (const auto& part : *parts) {
        walked += (walked.empty() ? "" : "/") + part;
        struct stat st {};
        if (at.Get() < 0 || ::fstatat(at.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (S_ISLNK(st.st_mode)) return walked;
        // A part that is no folder leaves `at` at -1: harmless after the last part, otherwise the
        // next round returns nothing. With x a link, "obr/x/001.jpg" gives "obr/x".
        TFileDescriptor next(StepInto(at.Get(), part));
        at = std::move(next);
    }
    return std::nullopt;
}

TFileDescriptor TFolderBeneath::OpenRegularForReading(const std::string& name) const {
    const TFileDescriptor parent = OpenParent(name);
    if (parent.Get() < 0) return TFileDescriptor(-1);
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    TFileDescriptor file(
        ::openat(parent.Get(), LastPart(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0) return file;
    struct stat st {};
    // The type is read from the open descriptor, so it describes the very file returned even if
    // the name has since been given to another.
    if (::fstat(file.Get(), &st) != 0) return TFileDescriptor(-1);
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return TFileDescriptor(-1);
    }
    return file;
}

// Both parents stay open until renameat, so replacing a folder on either path meanwhile does not
// redirect the move. An existing target file is replaced, and a failure on the source side also
// names the target.
void TFolderBeneath::Rename(const std::string& from, const std::string& to) const {
    BeforeFileStep(TFileStep::Rename, path_ + to);
    const TFileDescriptor fromParent = OpenParent(from);
    if (fromParent.Get() < 0) throw CannotCreateFile(path_ + to, SystemReason(errno));
    const TFileDescriptor toParent = OpenParent(to);
    if (toParent.Get() < 0) throw CannotCreateFile(path_ + to, SystemReason(errno));
    if (::renameat(fromParent.Get(), LastPart(from).c_str(), toParent.Get(), LastPart(to).c_str()) != 0)
        throw CannotCreateFile(path_ + to, SystemReason(errno));
}

void TFolderBeneath::Remove(const std::string& name) const {
    BeforeFileStep(TFileStep::Remove, path_ + name);
    const TFileDescriptor parent = OpenParent(name);
    if (parent.Get() < 0) {
        // A missing parent means the entry is missing too, so it counts as removed.
        if (errno == ENOENT) return;
        throw CannotCreateFile(path_ + name, SystemReason(errno));
    }
    // With flags 0 a link is itself removed, and a folder is refused and throws.
    if (::unlinkat(parent.Get(), LastPart(name).c_str(), 0) != 0 && errno != ENOENT)
        throw CannotCreateFile(path_ + name, SystemReason(errno));
}

bool TFolderBeneath::RemoveEmptyFolder(const std::string& name) const {
    BeforeFileStep(TFileStep::Remove, path_ + name);
    const TFileDescriptor parent = OpenParent(name);
    // AT_REMOVEDIR refuses a folder that still has entries; that and an unreachable parent give
    // false.
    return parent.Get() >= 0 && ::unlinkat(parent.Get(), LastPart(name).c_str(), AT_REMOVEDIR) == 0;
}

std::vector<std::string> TFolderBeneath::List(const std::string& folderName) const {
    std::vector<std::string> names;
    TFileDescriptor folder = OpenFolder(folderName);
    if (folder.Get() < 0) return names;
    // fdopendir takes the descriptor over; closedir closes it.
    const int taken = ::fcntl(folder.Get(), F_DUPFD_CLOEXEC, 0);
    if (taken < 0) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(taken), ::closedir);
    // A failed fdopendir leaves the descriptor with the caller, and unique_ptr does not call
    // closedir for null, so it is closed by hand.
    if (!dir) {
        ::close(taken);
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string file = entry->d_name;
        if (file != "." && file != "..") names.push_back(file);
    }
    return names;
}

// Keeps only the folder's address, so the folder must outlive the scope. Nested scopes must end in
// reverse order, as each restores the pointer it found.
TWriteTerritoryScope::TWriteTerritoryScope(const TFolderBeneath& folder) : previous_(g_territory) {
    g_territory = &folder;
}

TWriteTerritoryScope::~TWriteTerritoryScope() { g_territory = previous_; }

const TFolderBeneath* WriteTerritory() { return g_territory; }

}  // namespace galerie
