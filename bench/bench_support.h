// Helpers of the micro-benchmarks: clocks, and baselines measured once per run so that
// every result can be given as a ratio against a named baseline of the same run.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>

namespace galerie::bench {

// CPU seconds of the calling thread (user and system): work of other programs on a
// shared machine does not count against a single-threaded run.
inline double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Wall seconds, for runs spread over several threads.
inline double WallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of one run of a baseline, measured the first time its name is asked for: the
// best of `rounds` runs, timed with clock.
inline double BaselineSeconds(const std::string& name, const std::function<void()>& run, double (*clock)(),
                              int rounds = 1) {
    static std::map<std::string, double> seconds;
    if (const auto found = seconds.find(name); found != seconds.end()) return found->second;
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        const double start = clock();
        run();
        const double spent = clock() - start;
        if (r == 0 || spent < best) best = spent;
    }
    return seconds[name] = best;
}

}  // namespace galerie::bench
