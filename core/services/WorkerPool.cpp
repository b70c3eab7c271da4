#include "WorkerPool.h"

#include <algorithm>

namespace
{

WorkerPool* instance = nullptr;

} // namespace

WorkerPool* WorkerPool::getInstance()
{
    if (instance == nullptr)
    {
        instance =
            new WorkerPool(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    }
    return instance;
}

void WorkerPool::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

WorkerPool::WorkerPool(int threads)
{
    setThreadCount(threads);
}

WorkerPool::~WorkerPool()
{
    stopWorkers();
}

void WorkerPool::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    workers.clear();
    stopping = false;
}

void WorkerPool::setThreadCount(int threads)
{
    threads = std::max(threads, 1);
    if (threads == getThreadCount())
    {
        return;
    }
    stopWorkers();
    for (int i = 1; i < threads; ++i)
    {
        workers.emplace_back(&WorkerPool::work, this, i);
    }
}

void WorkerPool::drain(const std::function<void(int, int)>& job, int jobs, int thread)
{
    for (int i = next.fetch_add(1); i < jobs; i = next.fetch_add(1))
    {
        job(i, thread);
    }
}

void WorkerPool::run(int jobs, const std::function<void(int, int)>& job)
{
    if (workers.empty() || jobs <= 1)
    {
        for (int i = 0; i < jobs; ++i)
        {
            job(i, 0);
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        task = &job;
        count = jobs;
        next = 0;
        busy = static_cast<int>(workers.size());
        ++generation;
    }
    wake.notify_all();
    drain(job, jobs, 0);
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return busy == 0; });
    task = nullptr;
}

void WorkerPool::work(int thread)
{
    unsigned long long seen = 0;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        wake.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping)
        {
            return;
        }
        seen = generation;
        const std::function<void(int, int)>* job = task;
        const int jobs = count;
        lock.unlock();
        drain(*job, jobs, thread);
        lock.lock();
        if (--busy == 0)
        {
            finished.notify_one();
        }
    }
}
