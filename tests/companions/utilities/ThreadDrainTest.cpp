#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include "ThreadDrain.h"

// A pool's thread at work keeps the wait waiting; once the pool is done, its threads go and
// the wait ends.
TEST(ThreadDrain, WaitsForTheToolkitsPooledThreads)
{
    QThreadPool pool;
    QSemaphore started;
    QSemaphore release;
    pool.start(
        [&]
        {
            started.release();
            release.acquire();
        });
    started.acquire();
    EXPECT_FALSE(waitForPooledThreadsToEnd(20));
    release.release();
    pool.waitForDone();
    EXPECT_TRUE(waitForPooledThreadsToEnd(5000));
}
