/*
 * Keeps the process-wide thread setting and runs one worker function on several threads that draw
 * parts from a shared queue. The calling thread works too, so the parts get done even if no helper
 * starts.
 */
#include "resample/threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "resample/resample.h"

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
    // hardware_concurrency gives 0 when the count is unknown; that becomes one thread.
    return std::max(1, static_cast<int>(std::min<unsigned>(cores, kMaxResampleThreads)));
}

void ForEachPart(std::int32_t parts, int threads, const std::function<void(TPartQueue&)>& worker) {
    if (parts <= 0) return;
    TPartQueue queue(parts);
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto run = [&] {
        try {
            worker(queue);
        } catch (...) {
            // An exception leaving a helper thread would end the process, so the first is kept for
            // the caller.
            queue.Stop();
            const std::lock_guard lock(errorMutex);
            if (!error) error = std::current_exception();
        }
    };
    // The caller counts as one: 8 threads for 3 parts start 2 helpers.
    const int helpers = std::min(std::max(threads, 1), parts) - 1;
    {
        // The helpers use queue and error by reference; leaving this block joins them before error
        // is read.
        std::vector<std::jthread> started;
        try {
            started.reserve(static_cast<std::size_t>(helpers));
            for (int t = 0; t < helpers; ++t) started.emplace_back(run);
        } catch (const std::system_error&) {
            // A thread the system refuses: the ones running share the parts.
        } catch (const std::bad_alloc&) {
            // Likewise when there is no memory for one more thread.
        }
        run();
    }  // every started thread is joined here
    if (error) std::rethrow_exception(error);
}

}  // namespace galerie
