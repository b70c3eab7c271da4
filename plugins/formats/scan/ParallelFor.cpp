#include "ParallelFor.h"

#include <algorithm>
#include <atomic>

#include "ScanProgress.h"
#include "services/WorkerPool.h"

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const ScanProgress& progress)
{
    const std::size_t block = 4096;
    const std::size_t blocks = (count + block - 1) / block;
    std::atomic<std::size_t> done(0);
    // Asked on the calling thread after each of its blocks, seen before every block; the blocks
    // not yet begun are then left out.
    std::atomic<bool> cancelled(false);
    WorkerPool::getInstance()->run(
        static_cast<int>(blocks),
        [&](int task, int thread)
        {
            if (cancelled.load(std::memory_order_relaxed))
            {
                return;
            }
            const std::size_t begin = static_cast<std::size_t>(task) * block;
            const std::size_t end = std::min(count, begin + block);
            for (std::size_t i = begin; i < end; ++i)
            {
                body(i);
            }
            const std::size_t finished = done.fetch_add(end - begin) + (end - begin);
            // Thread 0 is the calling one, which shows the progress and asks about a cancel.
            if (thread == 0)
            {
                progress.set(static_cast<double>(finished) / static_cast<double>(count));
                if (progress.isCancelled())
                {
                    cancelled.store(true, std::memory_order_relaxed);
                }
            }
        });
    progress.set(1.0);
}
