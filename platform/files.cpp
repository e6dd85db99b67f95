#include "platform/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "platform/errors.h"

namespace galerie {

// kMaxReadFileBytes: 2 GiB. No photograph or watermark picture comes near it, and it keeps
// a file of absurd size from being read whole into memory.

namespace {

[[noreturn]] void ThrowOpen(const std::string& path, int err) {
    throw EFOpenError(FormatMessage("Cannot open file \"%s\". %s", {path, SystemReason(err)}));
}

[[noreturn]] void ThrowCreate(const std::string& path, int err) {
    throw CannotCreateFile(path, SystemReason(err));
}

struct FileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string SystemReason(int errorNumber) {
    return std::strerror(errorNumber);
}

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
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path), ec);
    return DirectoryExists(path);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) ThrowOpen(path, errno);
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0) ThrowOpen(path, errno);
    if (S_ISDIR(st.st_mode)) ThrowOpen(path, EISDIR);
    if (st.st_size > kMaxReadFileBytes) ThrowOpen(path, EFBIG);

    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(st.st_size));
    } catch (const std::bad_alloc&) {
        ThrowOpen(path, ENOMEM);
    }
    std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (std::ferror(f.get())) ThrowOpen(path, EIO);
    bytes.resize(got);  // a file that shrank while being read gives what was there
    return bytes;
}

bool FileHoldsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) noexcept {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    struct stat st {};
    if (::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<std::uint64_t>(st.st_size) != bytes.size()) return false;
    std::setvbuf(f.get(), nullptr, _IONBF, 0);  // the pieces are read straight into `piece`
    std::uint8_t piece[16384];
    std::size_t at = 0;
    for (;;) {
        const std::size_t got = std::fread(piece, 1, sizeof piece, f.get());
        if (got == 0) return !std::ferror(f.get()) && at == bytes.size();
        if (got > bytes.size() - at || std::memcmp(piece, bytes.data() + at, got) != 0) return false;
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

TBinaryFile::TBinaryFile(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) ThrowOpen(path, errno);
    struct stat st {};
    if (::fstat(fileno(file_), &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        std::fclose(file_);
        file_ = nullptr;
        ThrowOpen(path, err);
    }
    size_ = st.st_size;
}

TBinaryFile::~TBinaryFile() {
    if (file_) std::fclose(file_);
}

void TBinaryFile::Seek(std::int64_t position) {
    if (position < 0) throw EInOutError("Invalid seek position");
    position_ = position;
}

std::size_t TBinaryFile::Read(void* buffer, std::size_t count) {
    if (count == 0 || position_ >= size_) return 0;
    if (::fseeko(file_, static_cast<off_t>(position_), SEEK_SET) != 0) return 0;
    const std::size_t got = std::fread(buffer, 1, count, file_);
    position_ += static_cast<std::int64_t>(got);
    return got;
}

void TBinaryFile::ReadBuffer(void* buffer, std::size_t count) {
    if (Read(buffer, count) != count) throw EInOutError(kReadBeyondEnd);
}

}  // namespace galerie
