// Progress of a run on stderr: a bar redrawn in place when stderr is a terminal, one plain
// line per photograph otherwise, nothing when quiet. Safe to call from several threads.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace galerie::cli {

class TProgressReporter {
public:
    TProgressReporter(std::FILE* out, bool quiet, bool terminal) : out_(out), quiet_(quiet), terminal_(terminal) {}

    void Start(int total);
    // Photograph k (from 1) is being converted.
    void Begin(int k, const std::string& path);
    // This many photographs are complete.
    void SetDone(int count);
    // Ends the bar's line.
    void Finish();

private:
    void DrawBar(const std::string& path);

    std::FILE* out_;
    bool quiet_, terminal_;
    std::mutex mutex_;
    int total_ = 0, done_ = 0;
    std::string current_;
    std::chrono::steady_clock::time_point start_;
    bool drawn_ = false;
};

// "m:ss" or "h:mm:ss".
std::string FormatDuration(std::chrono::seconds s);

}  // namespace galerie::cli
