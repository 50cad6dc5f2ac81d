// Work spread over a few threads, for pure computations over buffers (packing, checking). The
// calls must not touch each other's data nor any other platform service.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// Runs f(0) .. f(n - 1), on up to four threads, and returns when all have run.
template <class F>
void parallel_for(std::size_t n, F f) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < n; i = next++) f(i);
    };
    const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads && t < n; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads: the ones there are, and this one, do all the work.
    }
    work();
    for (std::thread& t : helpers) t.join();
}

}  // namespace platform
