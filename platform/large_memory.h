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

// While at least one of these lives, FreeLarge keeps the pages of the large blocks it is
// given and AllocateLarge places later blocks of any size on them. A run that converts
// photograph after photograph then reuses the pages of the last one instead of having the
// system zero-fill fresh ones for every buffer; it never holds more than the most its
// blocks needed at once (see large_memory.cpp). When the last keeper ends, the kept pages
// go back to the system. Any thread may create or end one.
class TKeepLargeBlocks {
public:
    TKeepLargeBlocks() noexcept;
    ~TKeepLargeBlocks();
    TKeepLargeBlocks(const TKeepLargeBlocks&) = delete;
    TKeepLargeBlocks& operator=(const TKeepLargeBlocks&) = delete;
};

// The arena's bytes in blocks live now, in pages held (live or kept), and the most ever
// live at once, all in whole huge pages; for tests and measurements.
struct TLargeMemoryUse {
    std::size_t live;
    std::size_t resident;
    std::size_t livePeak;
};
TLargeMemoryUse LargeMemoryUse() noexcept;

}  // namespace galerie
