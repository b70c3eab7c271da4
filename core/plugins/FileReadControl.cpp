#include "FileReadControl.h"

#include <utility>

namespace
{

FileReadControl::Checkpoint& checkpointHook()
{
    static FileReadControl::Checkpoint hook;
    return hook;
}

} // namespace

void FileReadControl::cancel()
{
    cancelled.store(true);
}

bool FileReadControl::isCancelled() const
{
    // A checkpoint may ask too; it is not called again from inside itself.
    thread_local bool inCheckpoint = false;
    const Checkpoint& hook = checkpointHook();
    if (hook && !inCheckpoint)
    {
        inCheckpoint = true;
        hook();
        inCheckpoint = false;
    }
    return cancelled.load();
}

void FileReadControl::setCheckpoint(Checkpoint checkpoint)
{
    checkpointHook() = std::move(checkpoint);
}
