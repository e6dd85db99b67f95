#include "cli/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/stop_signal.h"
#include "gallery/gallery.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/large_memory.h"
#include "resample/resample.h"

namespace galerie::cli {

namespace {

// State shared by the worker threads.
struct TSharedRun {
    explicit TSharedRun(const TCliHost& host)
        : sources(host.Sources()), sourceFiles(host.SourceFiles()), converted(host.Conversions()) {}

    const std::vector<std::string>& sources;  // the command line's list, which never changes
    const TFileSet& sourceFiles;
    TConvertedSources* converted;  // null: not recorded
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};  // Ctrl-C seen, or another photograph failed
    int jobs = 1;                   // the cores the run keeps busy
    std::atomic<int> working{0};    // workers not yet out of photographs
    std::mutex errorMutex;
    int errorIndex = -1;
    std::exception_ptr error;
};

// What one worker's engine sees: the shared list, a state that turns to Stopped when the
// run must stop, and no window to pump.
class TWorkerHost : public TRunHost {
public:
    explicit TWorkerHost(TSharedRun& run) : run_(run) {}

    int SourceCount() override { return static_cast<int>(run_.sources.size()); }
    std::string SourceAt(int index) override {
        if (index < 0 || index >= SourceCount()) throw ListIndexOutOfBounds(index);
        return run_.sources[static_cast<std::size_t>(index)];
    }
    bool IsSourcePhotograph(const std::string& path) override { return run_.sourceFiles.Contains(path); }
    TRunState RunState() override { return run_.stop.load() ? TRunState::Stopped : TRunState::Running; }
    void SetRunState(TRunState) override {}
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void Pump() override {
        if (StopRequested()) run_.stop.store(true);
    }
    void ShowMessage(const std::string&) override {}
    void SourceBytesTaken(const std::string& target, const std::vector<std::uint8_t>& bytes) override {
        if (run_.converted) run_.converted->Taken(target, bytes);
    }
    void OutputWritten(const std::string& target) override {
        if (run_.converted) run_.converted->Written(target);
    }

private:
    TSharedRun& run_;
};

// The resampling threads of each worker when `working` workers share `jobs` cores.
int ThreadsPerWorker(int jobs, int working) { return std::max(1, jobs / std::max(1, working)); }

// A worker that runs out of photographs hands its core to the resamplings of those still
// converting, so that the last photographs of a run are not left to one core each.
class TWorkerShare {
public:
    explicit TWorkerShare(TSharedRun& run) : run_(run) {}
    ~TWorkerShare() {
        const int left = run_.working.fetch_sub(1) - 1;
        if (left > 0) SetResampleThreads(ThreadsPerWorker(run_.jobs, left));
    }
    TWorkerShare(const TWorkerShare&) = delete;
    TWorkerShare& operator=(const TWorkerShare&) = delete;

private:
    TSharedRun& run_;
};

void Work(TGallerySettings& settings, TSharedRun& run, TProgressReporter& progress, TConversionFailures* failures) {
    const TWorkerShare share(run);
    TWorkerHost host(run);
    TGallery gallery(settings, host);
    gallery.SetConversionFailures(failures);
    const int n = static_cast<int>(run.sources.size());
    for (;;) {
        host.Pump();
        if (run.stop.load()) return;
        const int i = run.next.fetch_add(1);
        if (i >= n) return;
        try {
            progress.Begin(i + 1, run.sources[static_cast<std::size_t>(i)]);
            gallery.ConvertPhotographInRun(i);
            progress.SetDone(run.done.fetch_add(1) + 1);
        } catch (const EAbort&) {
            return;
        } catch (...) {
            std::lock_guard lock(run.errorMutex);
            if (run.errorIndex < 0 || i < run.errorIndex) {
                run.errorIndex = i;
                run.error = std::current_exception();
            }
            run.stop.store(true);
            return;
        }
    }
}

}  // namespace

int EffectiveJobs(int requested) {
    if (requested > 0) return requested;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

void RunParallel(TGallerySettings& settings, TCliHost& host, int jobs, TConversionFailures* failures) {
    // The workers' large buffers and filter weights serve their next photographs.
    const TKeepLargeBlocks keepBuffers;
    const TKeepTapLists keepTapLists;
    TGallery gallery(settings, host);
    gallery.SetConversionFailures(failures);
    const int n = gallery.BeginRun();
    TSharedRun run(host);

    TProgressReporter& progress = host.Progress();
    {
        // Fewer photographs than jobs: each worker resamples on the cores left over.
        const int threads = std::min(jobs, std::max(n, 1));
        const TResampleThreadsScope share(ThreadsPerWorker(jobs, threads));
        run.jobs = jobs;
        run.working.store(threads);
        std::vector<std::jthread> workers;
        try {
            for (int t = 0; t < threads; ++t) workers.emplace_back([&] { Work(settings, run, progress, failures); });
        } catch (...) {
            run.stop.store(true);  // the started workers end after their photograph in hand
            throw;
        }
    }  // every worker has ended here

    if (run.error) std::rethrow_exception(run.error);
    if (run.stop.load() || StopRequested()) throw EAbort();

    gallery.FinishRun();
}

}  // namespace galerie::cli
