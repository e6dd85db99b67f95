// galerie-cli: the batch front end of the gallery engine.
#include <malloc.h>
#include <unistd.h>

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>

#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/dry_run_page.h"
#include "cli/exif_command.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/parallel_run.h"
#include "cli/stop_signal.h"
#include "gallery/gallery.h"
#include "gallery/photograph_failures.h"
#include "gallery/update/gallery_lock.h"
#include "gallery/update/linked_image_folder.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_run.h"
#include "platform/errors.h"
#include "platform/failure_reasons.h"
#include "resample/resample.h"

namespace {

using namespace galerie;
using namespace galerie::cli;

// Qt's debug, information and warning messages speak of the desktop session (a missing
// runtime folder, no display), which a batch run does not use and its user cannot act
// on; its critical and fatal messages still reach stderr.
void QtMessagesForABatchRun(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

// Names the photographs a finished run left out, and gives the run's exit status.
int LeftOutReport(const TPhotographFailures& failures, std::size_t listed) {
    std::cerr << failures.Summary();
    return FinishedRunStatus(failures.LeftOutPhotographs().size(), listed);
}

int RunGallery(const cli::TCliOptions& options, int argc, char** argv) {
    // One run at a time changes a gallery; a dry run changes nothing.
    std::optional<galerie::TGalleryLock> lock;
    if (!options.dryRun) lock.emplace(options.outputFolder);
    // The watermark draws its text through Qt's font engine, which needs an application
    // object; the offscreen platform needs no display.
    std::unique_ptr<QGuiApplication> qt;
    if (!options.watermarkText.empty() || !options.watermarkPicture.empty()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QtMessagesForABatchRun);
        qt = std::make_unique<QGuiApplication>(argc, argv);
    }
    cli::InstallStopSignal();
    cli::TCliSettings settings(options);
    cli::TProgressReporter progress(stderr, options.quiet, ::isatty(STDERR_FILENO) != 0);
    cli::TCliHost host(options.photos, progress, std::cout, options.quiet);
    // Each photograph's error with its Czech reason, as every error on this command line.
    TPhotographFailures failures(
        host.Sources(), options.keepGoing, [&progress](const std::string& line) { progress.Note(line); },
        [](const std::exception& error) { return ErrorTextWithReason(error); });
    try {
        const int jobs = cli::EffectiveJobs(options.jobs);
        if (options.update) {
            // The conversions of an update follow one another; each resamples on every job.
            const TResampleThreadsScope cores(jobs);
            // With -k a photograph that fails is left out as in a full run; without it the
            // update ends with the photograph's error, named as a full run names it.
            const galerie::TUpdateSettings update{
                options.dryRun, galerie::DefaultCacheFolder(), &std::cout, nullptr, &failures, &std::cerr,
                options.adopt};
            const galerie::TUpdateCounts counts = galerie::RunUpdate(settings, host, update);
            if (options.dryRun) std::cout << cli::DryRunPageLine(options, host) << '\n';
            if (!options.quiet || options.dryRun) std::cout << galerie::UpdateSummary(counts, options.dryRun) << '\n';
            return LeftOutReport(failures, host.Sources().size());
        }
        galerie::RunFullAndRecord(settings, host, galerie::DefaultCacheFolder(), std::cerr, [&] {
            if (jobs > 1) {
                cli::RunParallel(settings, host, jobs, &failures);
            } else {
                // One job keeps one core busy: the resampling stays on this thread too.
                const TResampleThreadsScope oneCore(1);
                TGallery gallery(settings, host);
                gallery.SetConversionFailures(&failures);
                gallery.GenerateOrStop();
            }
        });
    } catch (...) {
        progress.Finish();
        throw;
    }
    return LeftOutReport(failures, host.Sources().size());
}

// A run allocates and frees buffers of a few megabytes for every photograph: the source's
// bytes, the resampler's tiles and small work bitmaps, the encoder's output. By default
// glibc gives such blocks back to the system when they are freed (they are above its mmap
// threshold), and the next photograph's come back as fresh pages that the kernel
// zero-fills: about ten thousand page faults in a run of a dozen photographs. Kept in the
// heap instead, they are reused; the heap still shrinks once much of it lies free at its
// top, and the largest blocks (decoded bitmaps) have their own kept arena anyway.
void KeepFreedBuffersForReuse() {
    constexpr int kMmapThreshold = 64 << 20;
    constexpr int kTrimThreshold = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace

int main(int argc, char** argv) try {
    KeepFreedBuffersForReuse();
    // A reader that goes away (`| head -1`) must not kill a run halfway through its files:
    // a write to the closed pipe fails instead, which ends only what is printed there.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "exif") {
        args.erase(args.begin());
        if (args.empty()) {
            std::cerr << "Použití: galerie-cli exif SOUBOR...\n";
            return kExitUsage;
        }
        return galerie::cli::RunExifCommand(args, std::cout, std::cerr);
    }
    try {
        const galerie::cli::TCliOptions options = galerie::cli::ParseOptions(args);
        if (options.help) {
            std::cout << galerie::cli::HelpText();
            return kExitDone;
        }
        if (options.version) {
            std::cout << galerie::cli::VersionText();
            return kExitDone;
        }
        return RunGallery(options, argc, argv);
    } catch (const galerie::cli::UsageError& e) {
        std::cerr << UsageErrorText(e.what());
        return kExitUsage;
    } catch (const galerie::ELinkedImageFolder& e) {
        // Not the whole help: the one line says what to change.
        std::cerr << "galerie-cli: " << e.what() << '\n';
        return kExitUsage;
    } catch (const galerie::EGalleryLockRefused& e) {
        std::cerr << "galerie-cli: " << e.what() << '\n';
        return kExitFailure;
    } catch (const galerie::EAbort&) {
        std::cerr << "Zastaveno.\n";
        return kExitStopped;
    } catch (const galerie::EPhotographFailed& e) {
        std::cerr << e.what() << '\n';  // named, its reason already given
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << galerie::ErrorTextWithReason(e) << '\n';
        return kExitFailure;
    }
} catch (const std::bad_alloc&) {
    // Reporting an error took memory that was not there: the one report that takes none.
    std::fputs("Out of memory.\n", stderr);
    return kExitFailure;
}
