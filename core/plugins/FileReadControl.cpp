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
    const Checkpoint& hook = checkpointHook();
    if (hook)
    {
        hook();
    }
    return cancelled.load();
}

void FileReadControl::setCheckpoint(Checkpoint checkpoint)
{
    checkpointHook() = std::move(checkpoint);
}
