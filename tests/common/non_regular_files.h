// Files that are there but are no regular files (a FIFO, a Unix socket), and a way to call
// a reader on one that fails a test instead of hanging it when the reader waits.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace galerie::test {

// A Unix socket bound at a path, closed with the object (the path stays).
class TSocketFile {
public:
    explicit TSocketFile(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~TSocketFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    TSocketFile(const TSocketFile&) = delete;
    TSocketFile& operator=(const TSocketFile&) = delete;
    bool Bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

struct TCallOutcome {
    bool blocked = false;  // still waiting at the time limit
    std::string result;    // what the call said
};

// Runs call(path) on a thread of its own. A call still waiting at the time limit, as an
// open of a FIFO without a writer waits, is reported as blocked and freed by a writer
// that opens the FIFO and goes away again, so that the test ends either way.
inline TCallOutcome CallWithoutHanging(const std::string& path,
                                       const std::function<std::string(const std::string&)>& call,
                                       std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::packaged_task<std::string()> task([&] { return call(path); });
    std::future<std::string> result = task.get_future();
    std::thread caller(std::move(task));
    TCallOutcome outcome;
    if (result.wait_for(limit) != std::future_status::ready) {
        outcome.blocked = true;
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) ::close(writer);
    }
    caller.join();
    outcome.result = result.get();
    return outcome;
}

}  // namespace galerie::test
