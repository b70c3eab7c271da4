#include "FrameWriter.h"

#include "ImageFileWriter.h"

FrameWriter::FrameWriter() : thread(&FrameWriter::run, this)
{
}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void FrameWriter::restart()
{
    std::lock_guard<std::mutex> lock(mutex);
    failed = false;
}

void FrameWriter::write(int frame, const QImage& image, const QString& fileName,
                        const QString& format)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (failed)
        {
            return;
        }
        jobs.push_back({frame, image, fileName, format});
        ++pending;
    }
    wake.notify_all();
}

int FrameWriter::getPending() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return pending;
}

void FrameWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        wake.wait(lock, [this] { return stopping || !jobs.empty(); });
        if (jobs.empty())
        {
            return;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        lock.unlock();
        QString reason;
        const bool written = ImageFileWriter::write(job.image, job.fileName, job.format, -1, &reason);
        lock.lock();
        if (written)
        {
            --pending;
            lock.unlock();
            emit frameWritten(job.frame);
            lock.lock();
            continue;
        }
        // The frames after a missing one would leave a gap in the numbers.
        failed = true;
        pending = 0;
        jobs.clear();
        lock.unlock();
        emit frameFailed(job.frame, job.fileName, reason);
        lock.lock();
    }
}
