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
    WorkerPool::getInstance()->run(
        static_cast<int>(blocks),
        [&](int task, int thread)
        {
            const std::size_t begin = static_cast<std::size_t>(task) * block;
            const std::size_t end = std::min(count, begin + block);
            for (std::size_t i = begin; i < end; ++i)
            {
                body(i);
            }
            const std::size_t finished = done.fetch_add(end - begin) + (end - begin);
            // Thread 0 is the calling one, which may show the progress.
            if (thread == 0)
            {
                progress.set(static_cast<double>(finished) / static_cast<double>(count));
            }
        });
    progress.set(1.0);
}
