#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "platform/errors.h"
#include "platform/file_step_hook.h"

namespace galerie {

// kMaxReadFileBytes: 2 GiB. No photograph or watermark picture comes near it, and it keeps
// a file of absurd size from being read whole into memory.

namespace {

[[noreturn]] void ThrowOpen(const std::string& path, int err) {
    throw EFOpenError(FormatMessage("Cannot open file \"%s\". %s", {path, SystemReason(err)}));
}

[[noreturn]] void ThrowCreate(const std::string& path, int err) { throw CannotCreateFile(path, SystemReason(err)); }

using FilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// The reason given for a file that is there but is no regular file (a FIFO, a device).
constexpr int kNotARegularFile = ENOTSUP;

// Opens a file for reading without waiting. A FIFO blocks a plain open until a writer
// comes, and a device may block a read, both where Ctrl-C cannot reach the run (it is
// noticed only at the run's next pump); opened without waiting, such a file is seen for
// what it is and never read. Gives the open descriptor and the file's state; on failure
// an empty descriptor and, in `error`, the system's reason: EISDIR for a folder,
// kNotARegularFile for anything else that is not a regular file.
TFileDescriptor OpenRegularForReading(const std::string& path, struct stat& st, int& error) {
    TFileDescriptor descriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    error = 0;
    if (descriptor.Get() < 0 || ::fstat(descriptor.Get(), &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : kNotARegularFile;
    else if (const int flags = ::fcntl(descriptor.Get(), F_GETFL);
             flags < 0 || ::fcntl(descriptor.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;  // a regular file never waits; its reads are then made the usual way
    if (error != 0) return TFileDescriptor(-1);
    return descriptor;
}

// As OpenRegularForReading; a file that cannot be opened, or is no regular file, throws
// "Cannot open file".
TFileDescriptor OpenRegularOrThrow(const std::string& path, struct stat& st) {
    int error = 0;
    TFileDescriptor descriptor = OpenRegularForReading(path, st, error);
    if (error != 0) ThrowOpen(path, error);
    return descriptor;
}

// Reads up to count bytes at position, going on after an interruption; fewer at the end
// of the file or after a failed read, which leaves `failed` set.
std::size_t ReadAtMost(int descriptor, std::int64_t position, void* buffer, std::size_t count, bool& failed) {
    std::size_t got = 0;
    failed = false;
    while (got < count) {
        const ssize_t n = ::pread(descriptor, static_cast<std::uint8_t*>(buffer) + got, count - got,
                                  static_cast<off_t>(position + static_cast<std::int64_t>(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

}  // namespace

std::string SystemReason(int errorNumber) { return std::strerror(errorNumber); }

namespace {

// What SameFile compares of a path: device and inode when the file exists, otherwise the
// absolute path with "." and ".." resolved.
struct TFileKey {
    bool exists = false;
    struct stat st {};
    std::filesystem::path normal;
};

TFileKey KeyOf(const std::string& path) {
    TFileKey key;
    key.exists = ::stat(path.c_str(), &key.st) == 0;
    if (!key.exists) {
        std::error_code ec;
        key.normal = std::filesystem::absolute(path, ec).lexically_normal();
    }
    return key;
}

bool SameKey(const TFileKey& a, const TFileKey& b) {
    if (a.exists && b.exists) return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino;
    return !a.exists && !b.exists && a.normal == b.normal;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) { return SameKey(KeyOf(a), KeyOf(b)); }

bool SameFileAsAny(const std::string& path, const std::vector<std::string>& others) {
    const TFileKey key = KeyOf(path);  // once, not once per other path
    for (const auto& other : others)
        if (SameKey(key, KeyOf(other))) return true;
    return false;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) throw EInOutError(kUnableToCreateDirectory);
    BeforeFileStep(TFileStep::MakeFolder, path);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path), ec);
    return DirectoryExists(path);
}

void RemoveFile(const std::string& path) noexcept {
    if (FileStepAllowed(TFileStep::Remove, path)) ::unlink(path.c_str());
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    struct stat st {};
    const TFileDescriptor descriptor = OpenRegularOrThrow(path, st);
    return ReadWholeFile(descriptor, path);
}

std::vector<std::uint8_t> ReadWholeFile(const TFileDescriptor& descriptor, const std::string& path) {
    struct stat st {};
    if (::fstat(descriptor.Get(), &st) != 0) ThrowOpen(path, errno);
    if (st.st_size > kMaxReadFileBytes) ThrowOpen(path, EFBIG);

    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ThrowOpen(path, ENOMEM);
    }
    bool failed = false;
    const std::size_t got = ReadAtMost(descriptor.Get(), 0, bytes.data(), bytes.size(), failed);
    if (failed) ThrowOpen(path, EIO);
    bytes.resize(got);  // a file that shrank while being read gives what was there
    return bytes;
}

bool FileHoldsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) noexcept {
    struct stat st {};
    int error = 0;
    const TFileDescriptor descriptor = OpenRegularForReading(path, st, error);
    if (error != 0) return false;
    if (static_cast<std::uint64_t>(st.st_size) != bytes.size()) return false;
    // Pieces of 120 KiB: a photograph takes a few dozen reads instead of hundreds, and the
    // piece stays below malloc's threshold for blocks of their own, so it costs no fresh pages.
    constexpr std::size_t kPieceBytes = 120 * 1024;
    std::unique_ptr<std::uint8_t[]> piece;
    try {
        piece = std::make_unique_for_overwrite<std::uint8_t[]>(kPieceBytes);
    } catch (const std::bad_alloc&) {
        return false;  // then the file is simply read again
    }
    std::size_t at = 0;
    for (;;) {
        bool failed = false;
        const std::size_t got =
            ReadAtMost(descriptor.Get(), static_cast<std::int64_t>(at), piece.get(), kPieceBytes, failed);
        if (failed) return false;
        if (got == 0) return at == bytes.size();
        if (got > bytes.size() - at || std::memcmp(piece.get(), bytes.data() + at, got) != 0) return false;
        at += got;
    }
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) ThrowCreate(path, errno);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        ThrowCreate(path, errno ? errno : EIO);
    if (std::fclose(f.release()) != 0) ThrowCreate(path, errno);
}

namespace {

// The size of the window a TBinaryFile reads at once: an EXIF record lies in one APP1
// segment of at most 64 KB near the start of the file.
constexpr std::size_t kWindowBytes = 64 * 1024;

}  // namespace

TFileDescriptor::~TFileDescriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

namespace {

// As OpenRegularOrThrow, for a reader that asks the file's size afterwards.
TFileDescriptor OpenRegularOrThrow(const std::string& path) {
    struct stat st {};
    return OpenRegularOrThrow(path, st);
}

std::int64_t SizeOfOpenFile(const std::string& path, const TFileDescriptor& descriptor) {
    struct stat st {};
    if (::fstat(descriptor.Get(), &st) != 0) ThrowOpen(path, errno);
    return st.st_size;
}

}  // namespace

TBinaryFile::TBinaryFile(const std::string& path) : descriptor_(OpenRegularOrThrow(path)) {
    size_ = SizeOfOpenFile(path, descriptor_);
}

std::unique_ptr<TBinaryFile> TBinaryFile::OpenIfExists(const std::string& path) {
    // Opened first and asked about afterwards: one look at a file that is there.
    if (path.empty()) return nullptr;
    struct stat st {};
    int error = 0;
    TFileDescriptor descriptor = OpenRegularForReading(path, st, error);
    if (error != 0) {
        if (!FileExists(path)) return nullptr;  // nothing there, or a folder
        ThrowOpen(path, error);                 // there, but it cannot be opened or is no regular file
    }
    return std::make_unique<TBinaryFile>(TOpened(), std::move(descriptor), st.st_size);
}

std::unique_ptr<TBinaryFile> TBinaryFile::FromBytes(std::vector<std::uint8_t> bytes) {
    auto file = std::make_unique<TBinaryFile>(TOpened(), TFileDescriptor(-1), static_cast<std::int64_t>(bytes.size()));
    file->window_ = std::move(bytes);
    file->inMemory_ = true;
    return file;
}

void TBinaryFile::Seek(std::int64_t position) {
    if (position < 0) throw EInOutError("Invalid seek position");
    position_ = position;
}

std::size_t TBinaryFile::ReadAt(std::int64_t position, void* buffer, std::size_t count) const {
    if (inMemory_) {
        if (position < 0 || position >= size_) return 0;
        const std::size_t got = std::min(count, static_cast<std::size_t>(size_ - position));
        std::memcpy(buffer, window_.data() + position, got);
        return got;
    }
    bool failed = false;  // a failed read is a short read, as the end of the file is
    return ReadAtMost(descriptor_.Get(), position, buffer, count, failed);
}

std::size_t TBinaryFile::Read(void* buffer, std::size_t count) {
    if (count == 0 || position_ >= size_) return 0;
    count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), size_ - position_));
    std::size_t got = 0;
    if (count > kWindowBytes) {
        got = ReadAt(position_, buffer, count);
    } else {
        const std::int64_t windowEnd = windowStart_ + static_cast<std::int64_t>(window_.size());
        if (position_ < windowStart_ || position_ + static_cast<std::int64_t>(count) > windowEnd) {
            window_.resize(static_cast<std::size_t>(std::min<std::int64_t>(kWindowBytes, size_ - position_)));
            window_.resize(ReadAt(position_, window_.data(), window_.size()));
            windowStart_ = position_;
        }
        const std::size_t offset = static_cast<std::size_t>(position_ - windowStart_);
        got = std::min(count, window_.size() - offset);
        std::memcpy(buffer, window_.data() + offset, got);
    }
    position_ += static_cast<std::int64_t>(got);
    return got;
}

void TBinaryFile::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EInOutError(kReadBeyondEnd);
}

}  // namespace galerie
