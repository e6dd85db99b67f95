// Progress of a run on stderr: a bar redrawn in place when stderr is a terminal, one plain
// line per photograph otherwise, nothing when quiet. Safe to call from several threads.
// The engine reports more than the conversions (the page reads the list again for its
// date captions and moves the position once per table cell), so a photograph is announced
// once however often it begins, and the count of done photographs only grows, up to the
// total.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace galerie::cli {

class TProgressReporter {
public:
    TProgressReporter(std::FILE* out, bool quiet, bool terminal) : out_(out), quiet_(quiet), terminal_(terminal) {}

    void Start(int total);
    // Photograph k (from 1) is being converted; later calls for the same k, and calls for
    // a k outside 1 to the total, are ignored.
    void Begin(int k, const std::string& path);
    // At least this many photographs are complete.
    void SetDone(int count);
    // Ends the bar's line.
    void Finish();
    // A line of its own on the output, also when quiet; the bar, when drawn, is drawn
    // again under it.
    void Note(const std::string& line);

private:
    void DrawBar(const std::string& path);

    std::FILE* out_;
    bool quiet_, terminal_;
    std::mutex mutex_;
    int total_ = 0, done_ = 0;
    std::vector<bool> begun_;  // begun_[k - 1]: photograph k has been announced
    std::string current_;
    std::chrono::steady_clock::time_point start_;
    bool drawn_ = false;
};

// The name cut to maxCharacters characters (at least 4), its end replaced by "...";
// a cut never splits a UTF-8 character.
std::string ShortenedName(const std::string& name, std::size_t maxCharacters);

// "m:ss" or "h:mm:ss".
std::string FormatDuration(std::chrono::seconds s);

}  // namespace galerie::cli
