// Large blocks kept for reuse while a TKeepLargeBlocks lives: which requests a freed block
// serves, that it keeps its whole size however it was last used, that later blocks of other
// sizes land on pages already held, where the fewest of their pages are fresh, that the
// pages held never exceed the most bytes live at once, that the last keeper gives them
// back, and that threads never share a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/large_memory.h"

namespace galerie {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Allocates, writes every byte (a block must hold all it was asked for) and frees.
void UseAndFree(std::size_t bytes) {
    void* p = AllocateLarge(bytes);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, bytes);
    FreeLarge(p, bytes);
}

TEST(LargeMemory, AFreedBlockServesLaterRequestsOfAnySizeUpToIt) {
    const TKeepLargeBlocks keep;
    void* const block = AllocateLarge(16 * kMiB);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x11, 16 * kMiB);
    FreeLarge(block, 16 * kMiB);
    for (const std::size_t bytes : {16 * kMiB, 16 * kMiB - 1, 12 * kMiB + 5, 8 * kMiB, kLargeBufferThreshold}) {
        SCOPED_TRACE(bytes);
        void* p = AllocateLarge(bytes);
        EXPECT_EQ(p, block);
        std::memset(p, 0x22, bytes);
        FreeLarge(p, bytes);
    }
}

TEST(LargeMemory, ABlockHandedOutForLessStillServesItsFullSize) {
    // Freed with the smaller request's size, the block must still be known by its own.
    const TKeepLargeBlocks keep;
    void* const block = AllocateLarge(20 * kMiB);
    ASSERT_NE(block, nullptr);
    FreeLarge(block, 20 * kMiB);
    void* p = AllocateLarge(11 * kMiB);
    ASSERT_EQ(p, block);
    FreeLarge(p, 11 * kMiB);
    p = AllocateLarge(20 * kMiB);
    EXPECT_EQ(p, block);
    std::memset(p, 0x33, 20 * kMiB);
    FreeLarge(p, 20 * kMiB);
}

TEST(LargeMemory, RequestsOfEverySizeGetBlocksThatHoldAllTheyAskedFor) {
    const TKeepLargeBlocks keep;
    UseAndFree(16 * kMiB);
    // Smaller than the freed block, then larger.
    UseAndFree(6 * kMiB);
    UseAndFree(40 * kMiB);
    // Below the threshold blocks come from malloc and are never kept.
    UseAndFree(kLargeBufferThreshold - 1);
    UseAndFree(1);
    EXPECT_EQ(AllocateLarge(0), nullptr);
    FreeLarge(nullptr, 16 * kMiB);
}

TEST(LargeMemory, BlocksAreKeptUntilTheLastKeeperEnds) {
    const TKeepLargeBlocks outer;
    void* block = nullptr;
    {
        const TKeepLargeBlocks inner;
        block = AllocateLarge(8 * kMiB);
        ASSERT_NE(block, nullptr);
        FreeLarge(block, 8 * kMiB);
    }
    void* p = AllocateLarge(8 * kMiB);
    EXPECT_EQ(p, block);
    FreeLarge(p, 8 * kMiB);
}

TEST(LargeMemory, ALargerBlockAfterSmallerOnesTakesThePagesTheyHeld) {
    // A photograph larger than the last, or a progressive one with its coefficient stores,
    // finds its pages among those the earlier blocks left.
    const TKeepLargeBlocks keep;
    void* const a = AllocateLarge(20 * kMiB);
    void* const b = AllocateLarge(20 * kMiB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, 20 * kMiB);
    std::memset(b, 2, 20 * kMiB);
    FreeLarge(a, 20 * kMiB);
    FreeLarge(b, 20 * kMiB);
    EXPECT_EQ(LargeMemoryUse().resident, 40 * kMiB);
    void* const c = AllocateLarge(36 * kMiB);
    EXPECT_EQ(c, a);
    std::memset(c, 3, 36 * kMiB);
    const TLargeMemoryUse use = LargeMemoryUse();
    EXPECT_EQ(use.live, 36 * kMiB);
    EXPECT_EQ(use.resident, 40 * kMiB);
    FreeLarge(c, 36 * kMiB);
}

TEST(LargeMemory, ABlockGoesOnKeptPagesNotOnGivenBackOnesBelowThem) {
    // Two photographs side by side can leave given-back pages low in the arena and kept
    // ones above them, all free. First-fit put the next block on the low ones, giving back
    // kept pages to take fresh ones; it belongs where the fewest of its pages are fresh,
    // the lowest such place among equals.
    const TKeepLargeBlocks keep;
    auto* const a = static_cast<char*>(AllocateLarge(20 * kMiB));
    void* const b = AllocateLarge(20 * kMiB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::memset(a, 1, 20 * kMiB);
    std::memset(b, 2, 20 * kMiB);
    FreeLarge(a, 20 * kMiB);
    // Fits no free range: takes fresh pages above b, and the bound gives a's pages back.
    void* const c = AllocateLarge(24 * kMiB);
    ASSERT_NE(c, nullptr);
    std::memset(c, 3, 24 * kMiB);
    FreeLarge(b, 20 * kMiB);
    FreeLarge(c, 24 * kMiB);
    ASSERT_EQ(LargeMemoryUse().resident, 44 * kMiB);  // b's and c's, from a + 20 MiB on
    struct Case {
        std::size_t mib;
        std::size_t atMiB;  // from a
        std::size_t residentMiB;
    };
    const Case cases[] = {
        {20, 20, 44},  // on b's pages
        {44, 20, 44},  // on b's and c's
        {50, 14, 50},  // three fresh pages wherever it goes: the lowest place that needs no more
    };
    for (const Case& request : cases) {
        SCOPED_TRACE(request.mib);
        void* p = AllocateLarge(request.mib * kMiB);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p, a + request.atMiB * kMiB);
        std::memset(p, 4, request.mib * kMiB);
        EXPECT_EQ(LargeMemoryUse().resident, request.residentMiB * kMiB);
        FreeLarge(p, request.mib * kMiB);
    }
}

TEST(LargeMemory, PagesHeldNeverExceedTheMostBytesLiveAtOnce) {
    // A block that fits no free range takes fresh pages; the free ranges' pages then go
    // back, so that kept pages never add to the peak a run without keeping would reach.
    struct Step {
        bool allocate;
        int block;
        std::size_t mib;
    };
    const Step steps[] = {
        {true, 0, 50},  {true, 1, 10}, {false, 0, 50}, {true, 2, 60}, {false, 2, 60}, {true, 3, 50},  {true, 4, 8},
        {false, 1, 10}, {true, 5, 70}, {false, 3, 50}, {false, 4, 8}, {false, 5, 70}, {true, 6, 100},
    };
    const TKeepLargeBlocks keep;
    void* blocks[7] = {};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.block) + (step.allocate ? " allocated" : " freed"));
        if (step.allocate) {
            blocks[step.block] = AllocateLarge(step.mib * kMiB);
            ASSERT_NE(blocks[step.block], nullptr);
            std::memset(blocks[step.block], step.block, step.mib * kMiB);
        } else {
            FreeLarge(blocks[step.block], step.mib * kMiB);
        }
        const TLargeMemoryUse use = LargeMemoryUse();
        EXPECT_LE(use.resident, use.livePeak);
        EXPECT_GE(use.resident, use.live);
    }
    EXPECT_EQ(LargeMemoryUse().livePeak, (50 + 8 + 70) * kMiB);  // blocks 3, 4 and 5
    FreeLarge(blocks[6], 100 * kMiB);
}

TEST(LargeMemory, TheLastKeeperGivesThePagesBackAndABlockOutlivingItStaysWhole) {
    void* outliving = nullptr;
    {
        const TKeepLargeBlocks keep;
        UseAndFree(30 * kMiB);
        outliving = AllocateLarge(10 * kMiB);
        ASSERT_NE(outliving, nullptr);
        std::memset(outliving, 0x44, 10 * kMiB);
        EXPECT_EQ(LargeMemoryUse().resident, 30 * kMiB);
    }
    // Only the live block's pages are still held, and they keep its bytes.
    EXPECT_EQ(LargeMemoryUse().resident, 10 * kMiB);
    const auto* bytes = static_cast<const std::uint8_t*>(outliving);
    EXPECT_EQ(bytes[0], 0x44);
    EXPECT_EQ(bytes[10 * kMiB - 1], 0x44);
    // Without a keeper, blocks are not placed among the held pages, and nothing is kept.
    UseAndFree(10 * kMiB);
    FreeLarge(outliving, 10 * kMiB);
    const TLargeMemoryUse use = LargeMemoryUse();
    EXPECT_EQ(use.resident, 0u);
    EXPECT_EQ(use.live, 0u);
}

TEST(LargeMemory, ThreadsNeverHoldTheSameBlock) {
    const TKeepLargeBlocks keep;
    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads, 0);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([t, &wrong] {
                for (int round = 0; round < 50; ++round) {
                    const std::size_t bytes = (4 + (round + t) % 5) * kMiB;
                    auto* p = static_cast<std::uint8_t*>(AllocateLarge(bytes));
                    if (!p) {
                        ++wrong[t];
                        continue;
                    }
                    std::memset(p, t + 1, bytes);
                    std::this_thread::yield();
                    // Another thread writing into this block would show in its first or last byte.
                    if (p[0] != t + 1 || p[bytes - 1] != t + 1) ++wrong[t];
                    FreeLarge(p, bytes);
                }
            });
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace galerie
