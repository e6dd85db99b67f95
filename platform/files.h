// File services: existence tests, folder creation, whole-file reads and writes,
// and a binary reader with absolute seeks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace galerie {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates the folder and every missing parent. An empty path throws
// "Unable to create directory"; otherwise returns whether the folder exists afterwards.
bool ForceDirectories(const std::string& path);

// Largest file the program reads into memory at once; see files.cpp.
inline constexpr std::int64_t kMaxReadFileBytes = std::int64_t{1} << 31;

// Removes the file if it is there; never throws.
void RemoveFile(const std::string& path) noexcept;

// Reads a whole file; a file that cannot be opened or read throws
// "Cannot open file \"%s\". %s" with the path and the system's reason. The readers below
// open without waiting and read regular files only: a folder gives the reason EISDIR,
// a FIFO, device or socket ENOTSUP (or what opening it said), at once.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// True when the file is a regular file that can be read and holds exactly these bytes. Compares in pieces, so
// that checking a photograph again costs no copy of it; never throws.
bool FileHoldsBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) noexcept;

// Writes the bytes in one piece, creating or truncating the file. Failure throws
// "Cannot create file \"%s\". %s" with the path and the system's reason.
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// True when both paths name the same file: the same device and inode when both exist,
// otherwise the same absolute path once "." and ".." are resolved.
bool SameFile(const std::string& a, const std::string& b);

// True when the path names the same file as one of the others (see SameFile).
bool SameFileAsAny(const std::string& path, const std::vector<std::string>& others);

// The system's text for an errno value.
std::string SystemReason(int errorNumber);

// Closes a C stream; for std::unique_ptr.
struct TFileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

// An open file descriptor, closed by the destructor.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~TFileDescriptor();
    TFileDescriptor(TFileDescriptor&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// As ReadWholeFile, from an open regular file's start; errors name `path`.
std::vector<std::uint8_t> ReadWholeFile(const TFileDescriptor& descriptor, const std::string& path);

// A file opened for binary reading with absolute seeks. Reads are served from a window of
// the file read in one piece, so a reader that seeks back and forth inside a small region
// (the EXIF reader) costs one read of the file rather than one per seek. Closed by the
// destructor.
class TBinaryFile {
    // Only OpenIfExists makes a file from a descriptor it opened.
    struct TOpened {
        explicit TOpened() = default;
    };

public:
    // Throws "Cannot open file \"%s\". %s" when the file cannot be opened or is no regular file.
    explicit TBinaryFile(const std::string& path);
    TBinaryFile(TOpened, TFileDescriptor descriptor, std::int64_t size)
        : descriptor_(std::move(descriptor)), size_(size) {}

    // The file, or nothing when no file of that name exists (as FileExists says: nothing
    // there, or a folder); a file that exists but cannot be opened, or is no regular file,
    // throws as above.
    static std::unique_ptr<TBinaryFile> OpenIfExists(const std::string& path);
    // Bytes already in memory read as a file: the EXIF record taken out of a HEIF file.
    static std::unique_ptr<TBinaryFile> FromBytes(std::vector<std::uint8_t> bytes);

    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return position_; }
    // Moves to an absolute position; a negative position throws EInOutError.
    // A position past the end is allowed; the next read there is short.
    void Seek(std::int64_t position);
    // Reads exactly count bytes or throws EInOutError "Read beyond end of file".
    void ReadBuffer(void* buffer, std::size_t count);
    // Reads up to count bytes, returns how many were read.
    std::size_t Read(void* buffer, std::size_t count);

private:
    // Reads up to count bytes at position straight from the file.
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count) const;

    TFileDescriptor descriptor_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
    std::vector<std::uint8_t> window_;  // the file's bytes from windowStart_ on
    std::int64_t windowStart_ = 0;
    bool inMemory_ = false;  // window_ holds the whole file and there is no descriptor
};

}  // namespace galerie
