#pragma once

#include <atomic>
#include <functional>

#include "tessalycore_export.h"

// What a file read shares with whoever waits for it: a request to stop. Safe from any thread;
// the read reports its progress through the status bar, which is too.
class TESSALYCORE_EXPORT FileReadControl
{
public:
    FileReadControl() = default;
    FileReadControl(const FileReadControl&) = delete;
    FileReadControl& operator=(const FileReadControl&) = delete;

    void cancel();
    // Readers ask at regular points, on their own thread, and stop when it is true.
    bool isCancelled() const;

    // For tests: called on the reading thread at every isCancelled() of every read (but its own),
    // before the answer is taken, so that a test can hold or cancel a read at a point of its
    // choice. Set it while no read runs; empty for none.
    using Checkpoint = std::function<void()>;
    static void setCheckpoint(Checkpoint checkpoint);

private:
    std::atomic<bool> cancelled{false};
};
