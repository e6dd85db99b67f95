// galerie-cli as a child process with a time limit, an optional address-space limit, its
// output in files, and the most memory it held. Its home and cache folders are the
// test's own (common/isolated_environment.h).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/isolated_environment.h"
#include "common/temp_dir.h"

namespace galerie::test {

// An address-space limit cannot be set on a child built with AddressSanitizer, whose
// shadow memory alone exceeds any useful limit.
inline bool AddressSanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

struct TCliResult {
    int exitCode = -1;      // when it exited
    int signal = 0;         // when a signal ended it
    bool timedOut = false;  // killed at the time limit
    long maxRssKiB = 0;
    std::string out, err;
};

inline std::string SlurpText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline TCliResult RunCli(const std::vector<std::string>& args, const TempDir& dir,
                         std::chrono::seconds timeLimit = std::chrono::seconds(120),
                         std::optional<rlim_t> addressSpace = std::nullopt) {
    std::vector<std::string> all = {GALERIE_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = dir.File("cli-stdout.txt"), errPath = dir.File("cli-stderr.txt");
    TIsolatedEnvironment environment(dir);

    const pid_t pid = ::fork();
    if (pid == 0) {  // only async-signal-safe calls until exec
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        if (addressSpace) {
            const rlimit limit{*addressSpace, *addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execve(argv[0], argv.data(), environment.Get());
        ::_exit(127);
    }
    TCliResult result;
    if (pid < 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.maxRssKiB = usage.ru_maxrss;
    result.out = SlurpText(outPath);
    result.err = SlurpText(errPath);
    return result;
}

}  // namespace galerie::test
