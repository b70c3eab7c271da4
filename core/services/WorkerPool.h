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
//
// Several threads may run work at once, and a task may run work of its own; each run waits only
// for its own tasks. A worker that finds nothing to do stays ready for a moment before it sleeps,
// so that the runs of one frame start at once, one after the other.
class TESSALYCORE_EXPORT WorkerPool
{
public:
    // The program's pool, with a thread per core the program may use; made on first use.
    static WorkerPool* getInstance();
    // Only when nothing runs work any more.
    static void destroyInstance();

    explicit WorkerPool(int threads = 1);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // At least one: the calling thread itself. Not while work runs.
    void setThreadCount(int threads);
    int getThreadCount() const { return static_cast<int>(workers.size()) + 1; }

    // Calls task(i, thread) for every i in [0, count) and returns when all have returned; thread
    // tells the threads apart (0 is the calling thread, the others are below getThreadCount()),
    // so that a task can use scratch memory of its thread.
    void run(int count, const std::function<void(int, int)>& task);
    // The same with at most threads threads working on it, the calling one included.
    void run(int count, const std::function<void(int, int)>& task, int threads);

private:
    struct Job
    {
        const std::function<void(int, int)>* task;
        int count;
        int helpers; // workers that may still join
        std::atomic<int> next{0};
        std::atomic<int> working{0}; // workers inside
    };

    void stopWorkers();
    void work(int thread);
    // A job a worker may join, or null; with the mutex held.
    Job* claim();
    // Waits a moment for work posted after seen; false when none came.
    bool stayReady(unsigned seen) const;
    static void drain(Job& job, int thread);

    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::vector<Job*> jobs; // running, oldest first
    std::atomic<unsigned> posted{0};
    std::atomic<bool> stopping{false};
    int sleeping = 0; // workers waiting for work, with the mutex
    int ready = 0;    // workers staying ready, with the mutex
};
