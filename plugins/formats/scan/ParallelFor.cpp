#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "ScanProgress.h"

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const ScanProgress& progress)
{
    const std::size_t block = 4096;
    std::atomic<std::size_t> next(0);
    std::atomic<std::size_t> done(0);
    // Asked on the calling thread, seen once per block on every thread; the loop then hands out
    // no more blocks.
    std::atomic<bool> cancelled(false);
    const auto work = [&](bool calling)
    {
        for (std::size_t begin = next.fetch_add(block); begin < count && !cancelled.load();
             begin = next.fetch_add(block))
        {
            const std::size_t end = std::min(count, begin + block);
            for (std::size_t i = begin; i < end; ++i)
            {
                body(i);
            }
            done.fetch_add(end - begin);
            if (calling && progress.isCancelled())
            {
                cancelled.store(true);
            }
        }
    };
    const unsigned int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::future<void>> workers;
    for (unsigned int t = 1; t < threads && t * block < count; ++t)
    {
        workers.push_back(std::async(std::launch::async, work, false));
    }
    if (workers.empty())
    {
        work(true);
    }
    for (std::future<void>& worker : workers)
    {
        while (worker.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        {
            progress.set(static_cast<double>(done.load()) / static_cast<double>(count));
            if (progress.isCancelled())
            {
                cancelled.store(true);
            }
        }
    }
    progress.set(1.0);
}
