#include "platform/large_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace galerie {

// Why blocks are kept. A photograph's decoded bitmap (36-72 MB for 12-24 MP) is far above
// malloc's mmap threshold, so without keeping it goes back to the system when freed and
// the next photograph's comes back as fresh pages, which the kernel zero-fills on first
// touch: about a tenth of a whole run's time, all of it system time.
//
// How. While a keeper lives, large blocks come from one arena: a stretch of address space
// reserved once, freed ranges merged with their free neighbours. A block freed keeps its
// pages, so the next photograph's blocks, whatever their sizes, land on pages the run has
// already touched: a run takes fresh pages only while its largest set of blocks live at
// once grows, in practice during its first photograph. Kept blocks of fixed sizes could not
// do that: a larger photograph, or a progressive one with its coefficient stores, needed
// fresh blocks again.
//
// Where a block goes. In the free range, and at the position in it, where it needs the
// fewest fresh pages, the lowest address among equals (one photograph at a time, in practice
// first-fit). First-fit alone is not enough when photographs are converted side by side:
// the first free range that fits may lie on pages given back earlier while kept pages
// elsewhere are free, and the block would then give back kept pages to take fresh ones.
//
// Why memory stays bounded. The arena knows which of its huge pages hold memory. Pages
// in free ranges are kept only as long as the resident pages stay within the most bytes
// of blocks that were ever live at once; a placement that needs fresh pages beyond that
// first gives back pages of free ranges. So the arena never holds more than a run without
// keeping would have held at its peak (rounded to huge pages). Requests the arena cannot
// place (larger than its free space) get blocks of their own, as without a keeper.
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Address space only: pages are taken when touched. 4096 huge pages, 8 GiB.
constexpr std::size_t kArenaPages = 4096;
constexpr std::size_t kArenaBytes = kArenaPages * kHugePage;
// Free ranges recorded at most; live blocks separate them, so they are at most one more.
constexpr std::size_t kMaxFreeRanges = 256;

struct TRange {
    std::size_t first;  // in huge pages from the arena's start
    std::size_t count;
};

struct TArena {
    std::mutex mutex;
    int keepers = 0;
    char* base = nullptr;  // nullptr: no arena (none yet, or the system refused one)
    std::size_t freeCount = 0;
    std::array<TRange, kMaxFreeRanges> free{};  // sorted by first, never adjacent
    std::bitset<kArenaPages> resident;          // pages that may hold memory
    std::size_t residentPages = 0;
    std::size_t livePages = 0;
    std::size_t livePeak = 0;  // the most pages live at once since the arena was made
    std::size_t liveBlocks = 0;
    std::size_t touchedEnd = 0;  // pages from here on were never handed out, so never resident

    bool Holds(const void* p) const {
        const auto* c = static_cast<const char*>(p);
        return base && c >= base && c < base + kArenaBytes;
    }

    bool Create() {
        // Over-reserved by a huge page so that the arena can start on a huge page boundary.
        void* p = ::mmap(nullptr, kArenaBytes + kHugePage, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return false;
        const auto start = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start) ::munmap(p, aligned - start);
        const std::uintptr_t end = start + kArenaBytes + kHugePage;
        if (end > aligned + kArenaBytes)
            ::munmap(reinterpret_cast<void*>(aligned + kArenaBytes), end - aligned - kArenaBytes);
        base = reinterpret_cast<char*>(aligned);
        // Only a hint: without huge pages the arena works the same, with more page faults.
        ::madvise(base, kArenaBytes, MADV_HUGEPAGE);
        free[0] = {0, kArenaPages};
        freeCount = 1;
        resident.reset();
        residentPages = livePages = livePeak = liveBlocks = touchedEnd = 0;
        return true;
    }

    void Destroy() {
        ::munmap(base, kArenaBytes);
        base = nullptr;
        freeCount = 0;
    }

    // Gives the pages of [first, first + count) back to the system where they hold memory.
    void Release(std::size_t first, std::size_t count) {
        std::size_t run = 0;  // resident pages ending at page i, released together
        for (std::size_t i = first; i <= first + count; ++i) {
            if (i < first + count && resident[i]) {
                resident[i] = false;
                --residentPages;
                ++run;
            } else if (run > 0) {
                ::madvise(base + (i - run) * kHugePage, run * kHugePage, MADV_DONTNEED);
                run = 0;
            }
        }
    }

    // Frees resident pages of free ranges, from the arena's end, until at most `keep` pages
    // are resident.
    void ReleaseDownTo(std::size_t keep) {
        for (std::size_t r = freeCount; r-- > 0 && residentPages > keep;) {
            const TRange range = free[r];
            for (std::size_t i = range.first + range.count; i-- > range.first && residentPages > keep;)
                if (resident[i]) Release(i, 1);
        }
    }

    // Where a block goes: a free range, the page it starts at there, and how many of its
    // pages are fresh (not resident).
    struct TSpot {
        std::size_t range;
        std::size_t first;
        std::size_t fresh;
    };

    // The lowest position in a free range where a block of `pages` needs the fewest fresh
    // pages; none when no range is large enough. A window slides through each range, but
    // not past the pages ever handed out: beyond them every page is fresh, which the range's
    // start offers at a lower address. A block inside a range splits it in two, so with the
    // record of free ranges full only a range's ends are candidates.
    std::optional<TSpot> BestSpot(std::size_t pages) const {
        std::optional<TSpot> best;
        const bool canSplit = freeCount < kMaxFreeRanges;
        for (std::size_t r = 0; r < freeCount; ++r) {
            const TRange range = free[r];
            if (range.count < pages) continue;
            const std::size_t lastStart = range.first + range.count - pages;
            std::size_t fresh = 0;
            for (std::size_t i = range.first; i < range.first + pages; ++i) fresh += resident[i] ? 0 : 1;
            for (std::size_t at = range.first;; ++at) {
                if ((!best || fresh < best->fresh) && (canSplit || at == range.first || at == lastStart))
                    best = TSpot{r, at, fresh};
                if (best->fresh == 0) return best;  // ranges and positions come in address order
                if (at == lastStart || at >= touchedEnd) break;
                fresh += resident[at + pages] ? 0 : 1;
                fresh -= resident[at] ? 0 : 1;
            }
        }
        return best;
    }

    // Takes [first, first + pages) out of free range r.
    void Carve(std::size_t r, std::size_t first, std::size_t pages) {
        TRange& range = free[r];
        const std::size_t end = range.first + range.count;
        if (first > range.first && first + pages < end) {
            std::copy_backward(free.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                               free.begin() + static_cast<std::ptrdiff_t>(freeCount),
                               free.begin() + static_cast<std::ptrdiff_t>(freeCount) + 1);
            free[r + 1] = {first + pages, end - first - pages};
            range.count = first - range.first;
            ++freeCount;
        } else if (first > range.first) {
            range.count -= pages;
        } else if (range.count > pages) {
            range.first += pages;
            range.count -= pages;
        } else {
            std::copy(free.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                      free.begin() + static_cast<std::ptrdiff_t>(freeCount),
                      free.begin() + static_cast<std::ptrdiff_t>(r));
            --freeCount;
        }
    }

    char* Place(std::size_t pages) {
        const std::optional<TSpot> spot = BestSpot(pages);
        if (!spot) return nullptr;
        Carve(spot->range, spot->first, pages);
        touchedEnd = std::max(touchedEnd, spot->first + pages);
        livePages += pages;
        livePeak = std::max(livePeak, livePages);
        ++liveBlocks;
        // Pages of free ranges go before fresh ones are taken beyond the peak.
        if (residentPages + spot->fresh > livePeak) ReleaseDownTo(livePeak - spot->fresh);
        for (std::size_t i = spot->first; i < spot->first + pages; ++i) {
            if (!resident[i]) {
                resident[i] = true;
                ++residentPages;
            }
        }
        return base + spot->first * kHugePage;
    }

    // Returns the range to the free ones; false when the record of free ranges is full (the
    // range's pages are then given back and stay out of use until the arena ends).
    bool Unplace(const char* p, std::size_t pages) {
        const std::size_t first = static_cast<std::size_t>(p - base) / kHugePage;
        livePages -= pages;
        --liveBlocks;
        std::size_t r = 0;
        while (r < freeCount && free[r].first < first) ++r;
        const bool joinsBefore = r > 0 && free[r - 1].first + free[r - 1].count == first;
        const bool joinsAfter = r < freeCount && first + pages == free[r].first;
        if (joinsBefore && joinsAfter) {
            free[r - 1].count += pages + free[r].count;
            std::copy(free.begin() + static_cast<std::ptrdiff_t>(r) + 1,
                      free.begin() + static_cast<std::ptrdiff_t>(freeCount),
                      free.begin() + static_cast<std::ptrdiff_t>(r));
            --freeCount;
        } else if (joinsBefore) {
            free[r - 1].count += pages;
        } else if (joinsAfter) {
            free[r].first = first;
            free[r].count += pages;
        } else if (freeCount < kMaxFreeRanges) {
            std::copy_backward(free.begin() + static_cast<std::ptrdiff_t>(r),
                               free.begin() + static_cast<std::ptrdiff_t>(freeCount),
                               free.begin() + static_cast<std::ptrdiff_t>(freeCount) + 1);
            free[r] = {first, pages};
            ++freeCount;
        } else {
            Release(first, pages);
            return false;
        }
        if (keepers == 0) Release(first, pages);
        return true;
    }
};

// Never destroyed: the last keeper has emptied it before the program ends, and a
// bitmap freed during static destruction still finds it.
constinit TArena arena;

std::size_t PagesOf(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage; }

void* OwnBlock(std::size_t bytes) {
    const std::size_t rounded = PagesOf(bytes) * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (p) ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

}  // namespace

void* AllocateLarge(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    if (bytes < kLargeBufferThreshold) return std::malloc(bytes);
    if (bytes > kArenaBytes) return OwnBlock(bytes);
    {
        const std::lock_guard lock(arena.mutex);
        if (arena.keepers > 0 && (arena.base || arena.Create()))
            if (char* p = arena.Place(PagesOf(bytes))) return p;
    }
    return OwnBlock(bytes);
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes >= kLargeBufferThreshold) {
        const std::lock_guard lock(arena.mutex);
        if (arena.Holds(p)) {
            arena.Unplace(static_cast<const char*>(p), PagesOf(bytes));
            if (arena.keepers == 0 && arena.liveBlocks == 0) arena.Destroy();
            return;
        }
    }
    std::free(p);
}

TLargeMemoryUse LargeMemoryUse() noexcept {
    const std::lock_guard lock(arena.mutex);
    return {arena.livePages * kHugePage, arena.residentPages * kHugePage, arena.livePeak * kHugePage};
}

TKeepLargeBlocks::TKeepLargeBlocks() noexcept {
    const std::lock_guard lock(arena.mutex);
    ++arena.keepers;
}

TKeepLargeBlocks::~TKeepLargeBlocks() {
    const std::lock_guard lock(arena.mutex);
    if (--arena.keepers > 0 || !arena.base) return;
    // Blocks still live keep the arena until they are freed; free ranges go back now.
    for (std::size_t r = 0; r < arena.freeCount; ++r) arena.Release(arena.free[r].first, arena.free[r].count);
    if (arena.liveBlocks == 0) arena.Destroy();
}

}  // namespace galerie
