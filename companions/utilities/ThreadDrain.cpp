/*
 * Polls the kernel's list of this process's threads until none carries the pool's thread name or
 * the time is up. Each round reads /proc afresh, so threads that start or end meanwhile are taken
 * into account.
 */
#include "ThreadDrain.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>

namespace
{

// The name the toolkit gives the threads of its pools.
const char pooledThreadName[] = "Thread (pooled)";

// Whether the system lists a thread of this process by that name.
bool anyPooledThread()
{
    DIR* directory = opendir("/proc/self/task");
    if (directory == nullptr)
    {
        // Where the list cannot be opened, no thread counts as found, and the wait ends at once
        // with true.
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(directory))
    {
        if (entry->d_name[0] == '.')
        {
            continue;
        }
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        // A thread may end between the listing and this open; the failed open just skips it.
        if (FILE* file = std::fopen(path.c_str(), "r"))
        {
            char name[64] = {};
            // Only the 15 characters of the name are compared, without its terminator, because the
            // line read ends in a newline.
            if (std::fgets(name, sizeof(name), file) != nullptr &&
                std::strncmp(name, pooledThreadName, sizeof(pooledThreadName) - 1) == 0)
            {
                found = true;
            }
            std::fclose(file);
        }
        if (found)
        {
            break;
        }
    }
    closedir(directory);
    return found;
}

} // namespace

bool waitForPooledThreadsToEnd(int milliseconds)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (anyPooledThread())
    {
        // Checked after a scan, so even 0 milliseconds gives one real look.
        if (std::chrono::steady_clock::now() >= deadline)
        {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
