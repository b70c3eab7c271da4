/*
 * Checks that WorkerPool runs each task of a call once, keeps to its thread limits and copes with
 * concurrent and nested calls. A shared helper counts the runs per task and collects the thread
 * indices that the tasks were given. It reads these results as soon as run returns, so it also
 * relies on run not returning before its tasks are done.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "services/WorkerPool.h"

namespace
{

// Runs count tasks and checks that each ran once, on a thread index below the pool's count, and
// that index 0 is the calling thread; returns the indices seen.
std::set<int> runAndCheck(WorkerPool& pool, int count, int threads)
{
    std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
    // Guards seen and callerIsZero, which tasks on different threads update; the run counters are
    // atomic and need no lock.
    std::mutex mutex;
    std::set<int> seen;
    bool callerIsZero = true;
    const std::thread::id caller = std::this_thread::get_id();
    // The lambda refers to locals of this function, so a task still running after run returned
    // would touch dead variables.
    pool.run(
        count,
        [&](int task, int thread)
        {
            runs[static_cast<size_t>(task)].fetch_add(1);
            std::lock_guard<std::mutex> lock(mutex);
            seen.insert(thread);
            // The two comparisons must agree in both directions: index 0 on another thread is as
            // wrong as the caller under another index.
            callerIsZero =
                callerIsZero && ((thread == 0) == (std::this_thread::get_id() == caller));
        },
        threads);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(runs[static_cast<size_t>(i)].load(), 1) << "task " << i << " of " << count;
    }
    for (int thread : seen)
    {
        EXPECT_GE(thread, 0);
        // Checked against the pool's size and not the requested limit, which may be larger, such
        // as 100 for a pool of 3.
        EXPECT_LT(thread, pool.getThreadCount());
    }
    EXPECT_TRUE(callerIsZero);
    return seen;
}

} // namespace

TEST(WorkerPool, RunsEveryTaskOnceWithinItsThreadLimit)
{
    struct Case
    {
        int poolThreads;
        int count;
        int limit;
    };
    // Covers no tasks at all, fewer tasks than threads, a limit below the pool's size and a limit
    // above it.
    const Case cases[] = {{1, 0, 1}, {1, 5, 4},   {2, 1, 2},     {4, 1000, 4},
                          {6, 3, 6}, {6, 500, 2}, {6, 20000, 1}, {3, 64, 100}};
    for (const Case& c : cases)
    {
        WorkerPool pool(c.poolThreads);
        ASSERT_EQ(pool.getThreadCount(), c.poolThreads);
        // Twice: the second run finds the workers ready or asleep.
        for (int round = 0; round < 2; ++round)
        {
            const std::set<int> seen = runAndCheck(pool, c.count, c.limit);
            // The smaller of the two bounds applies: at most 3 indices for a limit of 100 on a
            // pool of 3. It is an upper bound only, since a few fast threads may finish the tasks
            // before others join.
            EXPECT_LE(static_cast<int>(seen.size()), std::min(c.limit, c.poolThreads));
        }
    }
}

TEST(WorkerPool, RunsWorkFromSeveralThreadsAndFromInsideTasks)
{
    WorkerPool pool(4);
    std::atomic<int> inner{0};
    std::vector<std::thread> callers;
    for (int c = 0; c < 3; ++c)
    {
        callers.emplace_back(
            [&]
            {
                // The rounds overlap between the three callers, so the pool has several runs open
                // at once, and nested ones too. A nested run that waited for idle workers could
                // hang here.
                for (int round = 0; round < 20; ++round)
                {
                    // Every outer task runs work of its own, which the other threads may help.
                    pool.run(8, [&](int, int)
                             { pool.run(16, [&](int, int) { inner.fetch_add(1); }); });
                    runAndCheck(pool, 100, 4);
                }
            });
    }
    for (std::thread& caller : callers)
    {
        caller.join();
    }
    // 3 callers * 20 rounds * 8 outer tasks * 16 inner tasks = 7680. The callers are joined first,
    // so the count is final.
    EXPECT_EQ(inner.load(), 3 * 20 * 8 * 16);
}

TEST(WorkerPool, ChangesItsNumberOfThreads)
{
    WorkerPool pool(3);
    // A count of 0 is raised to 1, which leaves the calling thread.
    pool.setThreadCount(0);
    EXPECT_EQ(pool.getThreadCount(), 1);
    // With one thread the helper accepts index 0 alone, so these ten tasks must run on the caller
    // despite the limit of 8.
    runAndCheck(pool, 10, 8);
    pool.setThreadCount(5);
    EXPECT_EQ(pool.getThreadCount(), 5);
    runAndCheck(pool, 200, 5);
    EXPECT_GE(WorkerPool::getInstance()->getThreadCount(), 1);
}
