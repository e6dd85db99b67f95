// The passes spread over threads: the same bytes as the long double reference for any
// thread count, the thread count setting, and the part queue the passes share out.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "resample/kernels.h"
#include "resample/resample.h"
#include "resample/threads.h"
#include "resample/vector_passes.h"
#include "resample_test_support.h"

namespace galerie {
namespace {

TEST(ThreadedPasses, MatchTheReferenceForEveryLevelKernelSizeAndThreadCount) {
    struct Size {
        int sw, sh, dw, dh;
    };
    // Source heights from one block of sixteen rows to several with a short last one;
    // destination heights from fewer vertical parts than threads to many.
    const Size sizes[] = {
        {37, 16, 20, 3}, {50, 70, 23, 41}, {19, 129, 40, 90}, {130, 33, 7, 66}, {64, 48, 64, 48}, {260, 100, 90, 37},
    };
    const int threadCounts[] = {1, 2, 3, 4, 7, 16};
    for (const TNamedFilter& filter : FilterCatalogue) {
        const std::string name = filter.Name;
        if (name != "Lanczos3" && name != "Mitchell" && name != "Box" && name != "B-Spline") continue;
        for (const Size& s : sizes) {
            const TRgbBitmap source = test::NoiseBitmap(s.sw, s.sh, static_cast<std::uint32_t>(s.sh * 7 + s.dw));
            TRgbBitmap expected(s.dw, s.dh);
            ResampleBitmapReference(source, expected, filter.Kernel, filter.Support);
            for (const TSimdLevel level : test::LevelsOfThisCpu())
                for (const int threads : threadCounts) {
                    SCOPED_TRACE(std::string(SimdLevelName(level)) + " " + name + " " + std::to_string(s.sw) + "x" +
                                 std::to_string(s.sh) + "->" + std::to_string(s.dw) + "x" + std::to_string(s.dh) +
                                 " on " + std::to_string(threads) + " threads");
                    // Every byte starts as the complement of the expected one, so a pixel
                    // that no thread writes cannot pass.
                    TRgbBitmap got = expected;
                    for (std::size_t b = 0; b < got.ByteCount(); ++b)
                        got.Data()[b] = static_cast<std::uint8_t>(~got.Data()[b]);
                    ResampleBitmapAtLevel(level, threads, source, got, filter.Kernel, filter.Support);
                    ASSERT_EQ(got, expected);
                }
        }
    }
}

// Puts the thread count back to the default when a test ends, whatever happened.
struct TDefaultThreadsAfterwards {
    ~TDefaultThreadsAfterwards() { SetResampleThreads(0); }
};

TEST(ResampleThreadsSetting, CountsAreKeptClampedAndZeroMeansEveryCore) {
    const TDefaultThreadsAfterwards restore;
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int everyCore = std::min(cores, kMaxResampleThreads);
    const struct {
        int set, expected, kept;
    } cases[] = {
        {1, 1, 1},
        {3, 3, 3},
        {0, everyCore, 0},
        {-4, everyCore, 0},
        {kMaxResampleThreads, kMaxResampleThreads, kMaxResampleThreads},
        {100000, kMaxResampleThreads, kMaxResampleThreads},
    };
    int before = SetResampleThreads(0);
    EXPECT_EQ(before, 0) << "the default";
    before = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(SetResampleThreads(c.set), before) << "set " << c.set;
        EXPECT_EQ(ResampleThreads(), c.expected) << "set " << c.set;
        before = c.kept;
    }
}

TEST(ResampleThreadsSetting, AScopeSetsTheCountAndPutsTheEarlierOneBack) {
    const TDefaultThreadsAfterwards restore;
    SetResampleThreads(3);
    {
        const TResampleThreadsScope scope(1);
        EXPECT_EQ(ResampleThreads(), 1);
    }
    EXPECT_EQ(ResampleThreads(), 3);
}

TEST(ResampleThreadsSetting, ResampleBitmapGivesTheSameBytesForEveryCount) {
    const TDefaultThreadsAfterwards restore;
    // Large enough (over half a megapixel) for a call to use two threads.
    const TRgbBitmap source = test::NoiseBitmap(801, 661, 11);
    TRgbBitmap expected(120, 81);
    ResampleBitmapReference(source, expected, Lanczos3Kernel, 3.0f);
    for (const int threads : {1, 2, 5, 0}) {
        SetResampleThreads(threads);
        TRgbBitmap got(120, 81);
        ResampleBitmap(source, got, Lanczos3Kernel, 3.0f);
        EXPECT_EQ(got, expected) << threads << " threads";
    }
}

TEST(ForEachPart, EveryPartRunsOnceOnAsManyThreadsAsAskedAndPartsAllow) {
    const struct {
        std::int32_t parts;
        int threads;
    } cases[] = {
        {0, 4}, {1, 4}, {3, 1}, {3, 3}, {5, 8}, {100, 2}, {1000, 7}, {10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.parts) + " parts, " + std::to_string(c.threads) + " threads");
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.parts));
        std::mutex idsMutex;
        std::set<std::thread::id> ids;
        ForEachPart(c.parts, c.threads, [&](TPartQueue& queue) {
            {
                const std::lock_guard lock(idsMutex);
                ids.insert(std::this_thread::get_id());
            }
            for (std::int32_t part; queue.Take(part);) ++runs[static_cast<std::size_t>(part)];
        });
        for (std::int32_t p = 0; p < c.parts; ++p)
            EXPECT_EQ(runs[static_cast<std::size_t>(p)].load(), 1) << "part " << p;
        const int expectedThreads = c.parts == 0 ? 0 : std::min(std::max(c.threads, 1), c.parts);
        EXPECT_EQ(static_cast<int>(ids.size()), expectedThreads);
        if (c.parts > 0) {
            EXPECT_EQ(ids.count(std::this_thread::get_id()), 1u) << "the caller works too";
        }
    }
}

TEST(ForEachPart, AWorkersExceptionReachesTheCallerAfterEveryWorkerHasEnded) {
    std::atomic<int> active{0};
    try {
        ForEachPart(10000, 4, [&](TPartQueue& queue) {
            ++active;
            struct TLeave {
                std::atomic<int>& active;
                ~TLeave() { --active; }
            } leave{active};
            for (std::int32_t part; queue.Take(part);)
                if (part == 17) throw std::runtime_error("part 17 failed");
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 17 failed");
        EXPECT_EQ(active.load(), 0);
    }
}

TEST(PartQueue, HandsOutEachPartOnceAndNothingAfterStop) {
    TPartQueue queue(3);
    std::vector<std::int32_t> got;
    for (std::int32_t part; got.size() < 2 && queue.Take(part);) got.push_back(part);
    EXPECT_EQ(got, (std::vector<std::int32_t>{0, 1}));
    queue.Stop();
    std::int32_t part = -1;
    EXPECT_FALSE(queue.Take(part));

    TPartQueue empty(0);
    EXPECT_FALSE(empty.Take(part));
}

}  // namespace
}  // namespace galerie
