#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <random>

#include "platform/errors.h"
#include "platform/file_step_hook.h"
#include "platform/files.h"
#include "platform/folder_beneath.h"

namespace galerie {

namespace {

// Attempts at a fresh temporary name before giving up; a clash is already unlikely.
constexpr int kTemporaryNameAttempts = 100;

std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t value = generator();
    std::string suffix = kTemporaryFileMarker;
    for (int i = 0; i < 12; ++i, value >>= 4) suffix += kDigits[value & 15];
    return suffix;
}

std::vector<TDeferredCommit>* g_deferred = nullptr;

}  // namespace

TReplaceFile::TReplaceFile(std::string target, std::optional<mode_t> permissions) : target_(std::move(target)) {
    int statFlags = 0;
    folder_ = AT_FDCWD;
    targetName_ = target_;
    if (const TFolderBeneath* territory = WriteTerritory()) {
        if (const auto name = territory->NameOf(target_)) {
            parent_ = territory->OpenParent(*name);
            if (parent_.Get() < 0) Fail(errno);
            folder_ = parent_.Get();
            targetName_ = std::filesystem::path(*name).filename().string();
            statFlags = AT_SYMLINK_NOFOLLOW;  // a planted link is replaced, not followed
        }
    }
    // Refuse what creating or truncating the target would refuse: a rename would
    // otherwise replace a read-only file, or fail only after the whole page is written.
    struct stat st {};
    const bool exists = ::fstatat(folder_, targetName_.c_str(), &st, statFlags) == 0;
    if (exists && S_ISDIR(st.st_mode)) Fail(EISDIR);
    if (exists && !S_ISLNK(st.st_mode) && ::faccessat(folder_, targetName_.c_str(), W_OK, 0) != 0) Fail(errno);

    // The suffix keeps the temporary file in the target's folder, so the rename at the
    // end is atomic whatever the folder part of the path looks like.
    BeforeFileStep(TFileStep::Write, target_);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
        const std::string suffix = RandomSuffix();
        temporaryName_ = targetName_ + suffix;
        fd = ::openat(folder_, temporaryName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      permissions.value_or(0666));
        if (fd < 0 && errno != EEXIST) Fail(errno);
    }
    if (fd < 0) Fail(EEXIST);
    // A page that replaces another keeps the old one's permissions, as truncation would.
    if (permissions)
        (void)::fchmod(fd, *permissions);
    else if (exists && S_ISREG(st.st_mode))
        (void)::fchmod(fd, st.st_mode & 07777);

    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int err = errno;
        ::close(fd);
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
        Fail(err);
    }
}

TReplaceFile::~TReplaceFile() {
    if (file_) std::fclose(file_);
    if (!committed_ && !temporaryName_.empty() && FileStepAllowed(TFileStep::Remove, target_))
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
}

void TReplaceFile::Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }

void TReplaceFile::Write(const void* bytes, std::size_t count) {
    if (count == 0) return;
    if (std::fwrite(bytes, 1, count, file_) != count) Fail(errno ? errno : EIO);
}

void TReplaceFile::Commit() {
    if (std::fflush(file_) != 0) Fail(errno);
    if (::fsync(::fileno(file_)) != 0) Fail(errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) Fail(errno);
    if (g_deferred && parent_.Get() >= 0) {
        const std::string name = *WriteTerritory()->NameOf(target_);
        const std::filesystem::path folder = std::filesystem::path(name).parent_path();
        g_deferred->push_back({name, (folder / temporaryName_).string()});
        committed_ = true;
        return;
    }
    BeforeFileStep(TFileStep::Rename, target_);
    if (::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) != 0) Fail(errno);
    committed_ = true;
}

void TReplaceFile::Fail(int errorNumber) const { throw CannotCreateFile(target_, SystemReason(errorNumber)); }

TDeferredCommitScope::TDeferredCommitScope(std::vector<TDeferredCommit>& into) : previous_(g_deferred) {
    g_deferred = &into;
}

TDeferredCommitScope::~TDeferredCommitScope() { g_deferred = previous_; }

}  // namespace galerie
