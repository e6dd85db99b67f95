/*
 * Keeps the requested thread count in one process-wide atomic, which can be set and read without a
 * lock.
 */
#include "resample/resample_threads.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace galerie {

namespace {

std::atomic<int> requestedThreads{0};

}  // namespace

int SetResampleThreads(int count) {
    return requestedThreads.exchange(std::clamp(count, 0, kMaxResampleThreads), std::memory_order_relaxed);
}

int ResampleThreads() {
    const int requested = requestedThreads.load(std::memory_order_relaxed);
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number of cores is unknown; that becomes one
    // thread.
    return std::max(1, static_cast<int>(std::min<unsigned>(cores, kMaxResampleThreads)));
}

}  // namespace galerie
