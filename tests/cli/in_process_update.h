// The update of an UpdateFixture's gallery run inside the test, so that the test can choose
// the host and put faults or changes into the update's file operations.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_host.h"
#include "cli/cli_settings.h"
#include "cli/options.h"
#include "cli/update_fixture.h"
#include "gallery/update/source_hash_cache.h"
#include "gallery/update/update_run.h"

namespace galerie::test {

template <typename Host = cli::TCliHost>
struct TInProcessUpdate {
    explicit TInProcessUpdate(const UpdateFixture& f) {
        std::vector<std::string> args = {"-o", f.Out()};
        args.insert(args.end(), f.options.begin(), f.options.end());
        args.insert(args.end(), f.list.begin(), f.list.end());
        options = cli::ParseOptions(args);
    }
    galerie::TUpdateCounts Run(galerie::TUpdateFiles* files = nullptr, std::ostream* warnings = nullptr) {
        cli::TCliSettings settings(options);
        cli::TProgressReporter progress(stderr, true, false);
        std::ostringstream messages, report;
        Host host(options.photos, progress, messages, true);
        return galerie::RunUpdate(settings, host,
                                  {false, galerie::DefaultCacheFolder(), &report, files, nullptr, warnings});
    }
    cli::TCliOptions options;
};

}  // namespace galerie::test
