// galerie-cli held at a known point of its run: its stderr is a pipe of one page that the
// test fills so that only the first progress line ("1/N photograph") still fits. The run
// then waits in its second progress line, announced before the second photograph is
// opened, until the test reads the pipe: between the two the test may change the files.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bad_input/cli_process.h"
#include "common/isolated_environment.h"
#include "common/temp_dir.h"
#include "platform/files.h"

namespace galerie::test {

class TPacedCli {
public:
    TPacedCli(const std::vector<std::string>& args, const std::string& firstLine, const TempDir& dir)
        : outPath_(dir.File("paced-stdout.txt")) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;
        readEnd_ = ends[0];
        const TFileDescriptor writeEnd(ends[1]);
        const int capacity = ::fcntl(writeEnd.Get(), F_SETPIPE_SZ, 4096);
        if (capacity <= 0 || static_cast<std::size_t>(capacity) <= firstLine.size()) return;
        capacity_ = capacity;
        filler_ = std::string(static_cast<std::size_t>(capacity) - firstLine.size(), '#');
        if (::write(writeEnd.Get(), filler_.data(), filler_.size()) != static_cast<ssize_t>(filler_.size())) return;

        std::vector<std::string> all = {GALERIE_CLI_PATH};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        TIsolatedEnvironment environment(dir);
        pid_ = ::fork();
        if (pid_ == 0) {  // only async-signal-safe calls until exec
            const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(writeEnd.Get(), 2) < 0) ::_exit(126);
            ::execve(argv[0], argv.data(), environment.Get());
            ::_exit(127);
        }
    }
    ~TPacedCli() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readEnd_ >= 0) ::close(readEnd_);
    }
    TPacedCli(const TPacedCli&) = delete;
    TPacedCli& operator=(const TPacedCli&) = delete;

    // True once the first progress line is in the pipe, which is then full: the run is
    // past its command line and not yet at its second photograph.
    bool WaitForFirstLine(std::chrono::seconds limit = std::chrono::seconds(60)) const {
        if (pid_ <= 0) return false;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            int queued = 0;
            if (::ioctl(readEnd_, FIONREAD, &queued) != 0) return false;
            if (queued >= capacity_) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Sends the run a signal while it waits (Ctrl-C is SIGINT).
    void Signal(int number) const {
        if (pid_ > 0 && !waited_) ::kill(pid_, number);
    }

    // Lets the run go on and waits for its end; a run still going at the time limit is
    // killed and reported as timed out. The result's stderr starts with the first line.
    TCliResult Finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
        TCliResult result;
        if (pid_ <= 0) return result;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string err;
        char buffer[4096];
        for (;;) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid_, SIGKILL);
                result.timedOut = true;
                break;
            }
            pollfd p{readEnd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
            if (n <= 0) break;  // every writer is gone: the run has ended
            err.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
        result.err = err.starts_with(filler_) ? err.substr(filler_.size()) : err;
        result.out = SlurpText(outPath_);
        return result;
    }

private:
    std::string outPath_;
    std::string filler_;
    int readEnd_ = -1;
    int capacity_ = 0;
    pid_t pid_ = -1;
    bool waited_ = false;
};

}  // namespace galerie::test
