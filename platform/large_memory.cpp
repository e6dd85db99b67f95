#include "platform/large_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace galerie {

// Why blocks are kept. A photograph's decoded bitmap (36-72 MB for 12-24 MP) is far above
// malloc's mmap threshold, so without keeping it goes back to the system when freed and
// the next photograph's comes back as fresh pages, which the kernel zero-fills on first
// touch: about a tenth of a whole run's time, all of it system time.
//
// What is kept, and why memory stays bounded. A kept block serves a request of at least
// half its size and at most its size, so a work bitmap never pins a photograph-sized
// block; the pages past the request are given back to the system (they come back zeroed
// if a later, larger request touches them), so a smaller photograph held in a larger
// block costs only its own pages. When no kept block serves a request, every kept block is released before fresh
// memory is asked for: the run's needs have changed (a larger photograph, or a progressive
// one with its coefficient stores), and kept memory never sits beside a fresh block. So at
// its peak a run holds only blocks that are live at once, each at most twice its request.
// At most kKeptBlocks are kept: per worker of a run the decoded photograph and the work
// bitmap, and after a progressive photograph its three coefficient stores.
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kKeptBlocks = 8;

struct TKeptBlock {
    void* p = nullptr;
    std::size_t bytes = 0;  // what it holds: a multiple of kHugePage
};

// Blocks taken out of the store under its lock, to be freed after it is unlocked.
struct TReleaseList {
    std::array<void*, kKeptBlocks + 1> blocks{};
    std::size_t count = 0;

    void Add(void* p) { blocks[count++] = p; }
    ~TReleaseList() {
        for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
    }
};

struct TBlockStore {
    std::mutex mutex;
    int keepers = 0;
    std::size_t count = 0;
    std::array<TKeptBlock, kKeptBlocks> blocks{};

    void RemoveAt(std::size_t i) { blocks[i] = blocks[--count]; }
    void RemoveAll(TReleaseList& release) {
        for (std::size_t i = 0; i < count; ++i) release.Add(blocks[i].p);
        count = 0;
    }
};

// Never destroyed: the last keeper has emptied it before the program ends, and a
// bitmap freed during static destruction still finds it.
constinit TBlockStore store;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// The kept block that serves `rounded` bytes, with what it holds, or nullptr; then every
// kept block goes to `release`.
void* TakeKept(std::size_t rounded, std::size_t& holds, TReleaseList& release) {
    const std::lock_guard lock(store.mutex);
    std::size_t best = store.count;
    for (std::size_t i = 0; i < store.count; ++i) {
        const std::size_t bytes = store.blocks[i].bytes;
        if (bytes >= rounded && bytes / 2 <= rounded && (best == store.count || bytes < store.blocks[best].bytes))
            best = i;
    }
    if (best == store.count) {
        store.RemoveAll(release);
        return nullptr;
    }
    void* p = store.blocks[best].p;
    holds = store.blocks[best].bytes;
    store.RemoveAt(best);
    return p;
}

void* FreshBlock(std::size_t rounded) {
    void* p = std::aligned_alloc(kHugePage, rounded);
    // Only a hint: without huge pages the buffer works the same, with more page faults.
    if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    if (bytes < kLargeBufferThreshold) return std::malloc(bytes);
    if (bytes > SIZE_MAX - kHugePage) return nullptr;
    const std::size_t rounded = Rounded(bytes);
    {
        TReleaseList kept;
        std::size_t holds = 0;
        if (void* p = TakeKept(rounded, holds, kept)) {
            // Both ends lie on huge page boundaries: a fresh block starts on one and holds
            // whole huge pages.
            if (holds > rounded) ::madvise(static_cast<char*>(p) + rounded, holds - rounded, MADV_DONTNEED);
            return p;
        }
    }  // when none serves this request, the kept blocks are freed here, before a fresh one
    return FreshBlock(rounded);
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargeBufferThreshold) {
        std::free(p);
        return;
    }
    TReleaseList release;  // declared before the lock: freed after it is unlocked
    // What the block holds, which may be more than this user asked for when it was kept
    // before: malloc's usable size down to whole huge pages, never below the rounded request
    // it was made or handed out for.
    const std::size_t holds = ::malloc_usable_size(p) / kHugePage * kHugePage;
    const std::lock_guard lock(store.mutex);
    if (store.keepers == 0) {
        release.Add(p);
    } else if (store.count < kKeptBlocks) {
        store.blocks[store.count++] = {p, holds};
    } else {
        // Full: the smallest of the kept blocks and this one goes.
        std::size_t smallest = 0;
        for (std::size_t i = 1; i < store.count; ++i)
            if (store.blocks[i].bytes < store.blocks[smallest].bytes) smallest = i;
        if (store.blocks[smallest].bytes < holds) {
            release.Add(store.blocks[smallest].p);
            store.blocks[smallest] = {p, holds};
        } else {
            release.Add(p);
        }
    }
}

TKeepLargeBlocks::TKeepLargeBlocks() noexcept {
    const std::lock_guard lock(store.mutex);
    ++store.keepers;
}

TKeepLargeBlocks::~TKeepLargeBlocks() {
    TReleaseList release;
    const std::lock_guard lock(store.mutex);
    if (--store.keepers == 0) store.RemoveAll(release);
}

}  // namespace galerie
