// The passes' threads: work split into numbered parts that several threads take in turn.
// A thread that is slowed down (by other programs on the machine) simply takes fewer
// parts, and which thread computes a part never changes what the part computes. How many
// threads a call may use is set through resample.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace galerie {

// Hands out the parts 0, 1, ..., count - 1, each once, to whichever thread asks.
class TPartQueue {
public:
    explicit TPartQueue(std::int32_t count) : count_(count) {}

    // The next part not taken yet; false when none is left (or the work was stopped).
    bool Take(std::int32_t& part) {
        if (stopped_.load(std::memory_order_relaxed)) return false;
        part = next_.fetch_add(1, std::memory_order_relaxed);
        return part < count_;
    }
    // No part is handed out any more; parts already taken run to their end.
    void Stop() { stopped_.store(true, std::memory_order_relaxed); }

private:
    const std::int32_t count_;
    std::atomic<std::int32_t> next_{0};
    std::atomic<bool> stopped_{false};
};

// Parts of perPart lines (rows, columns, blocks) that cover `lines` lines.
inline std::int32_t PartCount(std::int32_t lines, std::int32_t perPart) {
    return lines / perPart + (lines % perPart != 0);
}

// Runs worker(queue) on up to `threads` threads at once, the calling thread among them,
// with a queue of `parts` parts, and returns when every worker has returned. Each worker
// takes parts until the queue is empty, so the parts are all done even when a thread
// cannot be started. The first exception a worker throws stops the queue and is raised
// here once all workers have ended.
void ForEachPart(std::int32_t parts, int threads, const std::function<void(TPartQueue&)>& worker);

}  // namespace galerie
