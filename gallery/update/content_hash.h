// Content hashes of files: 128-bit XXH3, written as 32 lower-case hex digits. Fast enough
// to hash every photograph of a gallery on each update, strong enough that two different
// files never share one in practice.
#pragma once

#include <cstddef>
#include <string>

namespace galerie {

// Hashes the file's bytes. A file that cannot be opened or read throws
// "Cannot open file "%s". %s" with the path and the system's reason.
std::string HashFileContent(const std::string& path);

// Hashes what is left to read of an open file; a failed read throws "Cannot open file"
// with `path` and the system's reason.
std::string HashOpenFile(int descriptor, const std::string& path);

// Hashes bytes in memory.
std::string HashBytes(const void* data, std::size_t size);

// True for a text that HashFileContent could have produced.
bool IsContentHash(const std::string& text);

}  // namespace galerie
