// Large blocks kept for reuse while a TKeepLargeBlocks lives: which requests a kept block
// serves, that it keeps its whole size however it was last used, and that threads never
// share one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

TEST(LargeMemory, AKeptBlockServesRequestsFromHalfToAllOfItsSize) {
    const TKeepLargeBlocks keep;
    void* const block = AllocateLarge(16 * kMiB);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x11, 16 * kMiB);
    FreeLarge(block, 16 * kMiB);
    for (const std::size_t bytes : {16 * kMiB, 16 * kMiB - 1, 12 * kMiB + 5, 8 * kMiB}) {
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

TEST(LargeMemory, RequestsOutsideAKeptBlocksRangeGetWholeBlocksOfTheirOwn) {
    const TKeepLargeBlocks keep;
    UseAndFree(16 * kMiB);
    // Too small to be served by the kept block, then too large.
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
