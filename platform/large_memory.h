// Memory for large buffers (decoded photographs, a decoder's coefficient store). A buffer
// of several megabytes is aligned to 2 MiB and marked for transparent huge pages, so that
// filling it costs one page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

namespace galerie {

// Below this size a buffer comes straight from malloc.
inline constexpr std::size_t kLargeBufferThreshold = std::size_t{4} << 20;

// Returns nullptr when the memory is not there, like malloc; 0 bytes gives nullptr too.
// The contents are unspecified, as with malloc: a kept block (below) holds what its last
// user left in it.
void* AllocateLarge(std::size_t bytes) noexcept;

// Releases what AllocateLarge gave for the same byte count (nullptr is allowed).
void FreeLarge(void* p, std::size_t bytes) noexcept;

// While at least one of these lives, FreeLarge keeps a few of the large blocks it is given
// and AllocateLarge hands them out again for requests of about their size. A run that
// converts photograph after photograph then reuses the pages of the last one instead of
// having the system zero-fill fresh ones for every buffer. When the last keeper ends, the
// kept blocks go back to the system. Any thread may create or end one.
class TKeepLargeBlocks {
public:
    TKeepLargeBlocks() noexcept;
    ~TKeepLargeBlocks();
    TKeepLargeBlocks(const TKeepLargeBlocks&) = delete;
    TKeepLargeBlocks& operator=(const TKeepLargeBlocks&) = delete;
};

}  // namespace galerie
