// How many threads ResampleBitmap spreads its two passes over. Threads split the rows of
// the horizontal pass and the destination rows of the vertical pass between them; every
// sum is still formed by one thread in list order, so the result is the same for any count.
// A call on small bitmaps uses fewer threads than the count, down to its caller's alone.
#pragma once

namespace galerie {

// Most threads one call uses. Far above the cores of any machine the program runs on;
// it only keeps a nonsense request from asking the system for thousands of threads.
inline constexpr int kMaxResampleThreads = 256;

// 0 (the default) means one thread per core, 1 keeps every call on its caller's thread;
// counts below 0 are taken as 0 and counts above kMaxResampleThreads as that limit. May be
// called from any thread; a call already running keeps the count it started with.
// Returns the count set before, so that a caller can put it back.
int SetResampleThreads(int count);

// The number of threads a call started now uses: the count set, or the cores for 0.
int ResampleThreads();

// Sets the count for the life of the object and puts the earlier one back at its end;
// for a stretch of work that runs many resamplings side by side.
class TResampleThreadsScope {
public:
    explicit TResampleThreadsScope(int count) : previous_(SetResampleThreads(count)) {}
    ~TResampleThreadsScope() { SetResampleThreads(previous_); }
    TResampleThreadsScope(const TResampleThreadsScope&) = delete;
    TResampleThreadsScope& operator=(const TResampleThreadsScope&) = delete;

private:
    int previous_;
};

}  // namespace galerie
