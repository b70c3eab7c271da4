#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tessalycore_export.h"

// Worker threads for work that is split into numbered tasks. run() hands out task numbers to the
// workers and the calling thread; which thread runs which task depends on timing, so tasks write
// disjoint data and the results never depend on the number of threads.
class TESSALYCORE_EXPORT WorkerPool
{
public:
    // The program's pool, with a thread per core; made on first use.
    static WorkerPool* getInstance();
    static void destroyInstance();

    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // At least one: the calling thread itself.
    void setThreadCount(int threads);
    int getThreadCount() const { return static_cast<int>(workers.size()) + 1; }

    // Calls task(i, thread) for every i in [0, count) and returns when all have returned; thread
    // tells the threads apart (0 is the calling thread, below getThreadCount()), so that a task
    // can use scratch memory of its thread.
    void run(int count, const std::function<void(int, int)>& task);

private:
    void stopWorkers();
    void work(int thread);
    void drain(const std::function<void(int, int)>& task, int count, int thread);

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    const std::function<void(int, int)>* task = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    int busy = 0;
    unsigned long long generation = 0;
    bool stopping = false;
};
