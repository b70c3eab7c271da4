#include "WorkerPool.h"

#include <QThread>
#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{

WorkerPool* instance = nullptr;
std::mutex instanceMutex;

// How long a worker without work stays ready: long enough to span the gaps between the runs of
// a frame, short enough to leave the cores to others between frames.
const std::chrono::microseconds readyTime(200);

// Spins a little, then gives the core to whoever waits for one: on a busy machine that may be
// the very thread being waited for.
const int spinsBeforeYielding = 2048;

void relax(int spins)
{
#if defined(__x86_64__) || defined(__i386__)
    if (spins < spinsBeforeYielding)
    {
        _mm_pause();
        return;
    }
#endif
    (void)spins;
    std::this_thread::yield();
}

} // namespace

WorkerPool* WorkerPool::getInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (instance == nullptr)
    {
        // The cores this process may use, which taskset or a container may limit.
        instance = new WorkerPool(std::max(QThread::idealThreadCount(), 1));
    }
    return instance;
}

void WorkerPool::destroyInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    delete instance;
    instance = nullptr;
}

WorkerPool::WorkerPool(int threads)
{
    // Room for the runs that may be posted at once without allocating on the way.
    jobs.reserve(16);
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

void WorkerPool::drain(Job& job, int thread)
{
    for (int i = job.next.fetch_add(1); i < job.count; i = job.next.fetch_add(1))
    {
        (*job.task)(i, thread);
    }
}

void WorkerPool::run(int count, const std::function<void(int, int)>& task)
{
    run(count, task, getThreadCount());
}

void WorkerPool::run(int count, const std::function<void(int, int)>& task, int threads)
{
    const int helpers = std::min({threads - 1, count - 1, static_cast<int>(workers.size())});
    if (helpers <= 0)
    {
        for (int i = 0; i < count; ++i)
        {
            task(i, 0);
        }
        return;
    }
    Job job;
    job.task = &task;
    job.count = count;
    job.helpers = helpers;
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(&job);
        posted.fetch_add(1);
        // Workers that stay ready take the job first; as many others as it still needs wake.
        const int needed = std::min(helpers - ready, sleeping);
        if (needed == sleeping && needed > 0)
        {
            wake.notify_all();
        }
        else
        {
            for (int i = 0; i < needed; ++i)
            {
                wake.notify_one();
            }
        }
    }
    drain(job, 0);
    {
        // Once the job is out of the list no worker joins it any more.
        std::lock_guard<std::mutex> lock(mutex);
        jobs.erase(std::find(jobs.begin(), jobs.end(), &job));
    }
    // The workers inside finish their last tasks; they are short in a frame, long elsewhere.
    const auto until = std::chrono::steady_clock::now() + readyTime;
    for (int spins = 0; job.working.load() != 0; ++spins)
    {
        if ((spins & 255) == 255 && std::chrono::steady_clock::now() > until)
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&job] { return job.working.load() == 0; });
            break;
        }
        relax(spins);
    }
}

WorkerPool::Job* WorkerPool::claim()
{
    // Newest first: a run inside a task, or a frame posted beside long work, gets idle workers
    // before the older work does.
    for (auto entry = jobs.rbegin(); entry != jobs.rend(); ++entry)
    {
        Job* job = *entry;
        if (job->helpers > 0 && job->next.load() < job->count)
        {
            --job->helpers;
            job->working.fetch_add(1);
            return job;
        }
    }
    return nullptr;
}

bool WorkerPool::stayReady(unsigned seen) const
{
    const auto until = std::chrono::steady_clock::now() + readyTime;
    for (int spins = 0; posted.load() == seen; ++spins)
    {
        if (stopping.load() || ((spins & 255) == 255 && std::chrono::steady_clock::now() > until))
        {
            return false;
        }
        relax(spins);
    }
    return true;
}

void WorkerPool::work(int thread)
{
    std::unique_lock<std::mutex> lock(mutex);
    bool worked = false;
    while (!stopping.load())
    {
        if (Job* job = claim())
        {
            lock.unlock();
            drain(*job, thread);
            // The job may be gone once the count drops to zero; the pool's mutex is not.
            const bool last = job->working.fetch_sub(1) == 1;
            lock.lock();
            if (last)
            {
                finished.notify_all();
            }
            worked = true;
            continue;
        }
        // Posted after this, with the mutex held since the claim failed.
        const unsigned seen = posted.load();
        // Only a worker that just worked stays ready, so that threads a run does not need leave
        // the cores to those it does.
        if (worked)
        {
            worked = false;
            ++ready;
            lock.unlock();
            const bool posting = stayReady(seen);
            lock.lock();
            --ready;
            if (posting)
            {
                continue;
            }
        }
        ++sleeping;
        wake.wait(lock, [&] { return stopping.load() || posted.load() != seen; });
        --sleeping;
    }
}
