#include "resample/parallel_parts.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace galerie {

void ForEachPart(std::int32_t parts, int threads, const std::function<void(TPartQueue&)>& worker) {
    if (parts <= 0) return;
    TPartQueue queue(parts);
    std::mutex errorMutex;
    std::exception_ptr error;
    const auto run = [&] {
        try {
            worker(queue);
        } catch (...) {
            queue.Stop();
            const std::lock_guard lock(errorMutex);
            if (!error) error = std::current_exception();
        }
    };
    const int helpers = std::min(std::max(threads, 1), parts) - 1;
    {
        std::vector<std::jthread> started;
        try {
            started.reserve(static_cast<std::size_t>(helpers));
            for (int t = 0; t < helpers; ++t) started.emplace_back(run);
        } catch (const std::system_error&) {
            // A thread the system refuses: the ones running share the parts.
        } catch (const std::bad_alloc&) {
            // Likewise when there is no memory for one more thread.
        }
        run();
    }  // every started thread is joined here
    if (error) std::rethrow_exception(error);
}

}  // namespace galerie
