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
    const auto work = [&]()
    {
        for (std::size_t begin = next.fetch_add(block); begin < count;
             begin = next.fetch_add(block))
        {
            const std::size_t end = std::min(count, begin + block);
            for (std::size_t i = begin; i < end; ++i)
            {
                body(i);
            }
            done.fetch_add(end - begin);
        }
    };
    const unsigned int threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::future<void>> workers;
    for (unsigned int t = 1; t < threads && t * block < count; ++t)
    {
        workers.push_back(std::async(std::launch::async, work));
    }
    if (workers.empty())
    {
        work();
    }
    for (std::future<void>& worker : workers)
    {
        while (worker.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        {
            progress.set(static_cast<double>(done.load()) / static_cast<double>(count));
        }
    }
    progress.set(1.0);
}
