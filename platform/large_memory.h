// Memory for large buffers (decoded photographs, a decoder's coefficient store). A buffer
// of several megabytes is aligned to 2 MiB and marked for transparent huge pages, so that
// filling it costs one page fault per 2 MiB instead of one per 4 KiB.
#pragma once

#include <cstddef>

namespace galerie {

// Below this size a buffer comes straight from malloc.
inline constexpr std::size_t kLargeBufferThreshold = std::size_t{4} << 20;

// Returns nullptr when the memory is not there, like malloc; 0 bytes gives nullptr too.
void* AllocateLarge(std::size_t bytes) noexcept;

// Releases what AllocateLarge gave (nullptr is allowed).
void FreeLarge(void* p) noexcept;

}  // namespace galerie
