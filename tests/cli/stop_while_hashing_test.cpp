// Ctrl-C before the conversions: the photographs' content hashes that --update (and the
// full run's record) take first are many reads of large files with no pump between them,
// so the stop request is looked at before each photograph.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/options.h"
#include "cli/stop_signal.h"
#include "common/jpeg_fixtures.h"
#include "common/temp_dir.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/wanted_outputs.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace galerie {
namespace {

// 0: the hashing ended with EAbort; 1: it went through every photograph; 2: another error.
// Runs in a process of its own: a Ctrl-C, once seen, stays seen.
[[noreturn]] void HashAfterCtrlC(const cli::TCliOptions& options, const std::string& cacheFolder) {
    cli::InstallStopSignal();
    std::raise(SIGINT);
    cli::TCliSettings settings(options);
    cli::TProgressReporter progress(stderr, true, false);
    std::ostringstream messages;
    cli::TCliHost host(options.photos, progress, messages, true);
    galerie::TSourceHashCache hashes(cacheFolder);
    try {
        galerie::WantedOutputs(settings, host, host.Sources(), hashes);
    } catch (const EAbort&) {
        std::_Exit(0);
    } catch (...) {
        std::_Exit(2);
    }
    std::_Exit(1);
}

TEST(StopWhileHashing, ACtrlCEndsTheHashingBeforeTheNextPhotograph) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the test program is run again for it
    test::TempDir dir;
    std::vector<std::string> args = {"-o", dir.Slash() + "web/"};
    for (int i = 1; i <= 3; ++i) {
        args.push_back(dir.File("foto-" + std::to_string(i) + ".jpg"));
        WriteWholeFile(args.back(), test::EncodeBaseline(test::PatternBitmap(64, 48)));
    }
    const cli::TCliOptions options = cli::ParseOptions(args);
    EXPECT_EXIT(HashAfterCtrlC(options, dir.File("cache")), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace galerie
