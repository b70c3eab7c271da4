#include "FrameWriter.h"

#include <QThread>
#include <algorithm>

#include "ImageFileWriter.h"

FrameWriter::FrameWriter(int encoders)
{
    if (encoders <= 0)
    {
        // The renderer draws on every core; a few encoders keep up with it.
        encoders = std::clamp(QThread::idealThreadCount() / 2, 1, 6);
    }
    for (int i = 0; i < encoders; ++i)
    {
        threads.emplace_back(&FrameWriter::run, this);
    }
}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads)
    {
        thread.join();
    }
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
        auto job = std::make_shared<Job>();
        job->frame = frame;
        job->image = image;
        job->fileName = fileName;
        job->format = format;
        jobs.push_back(std::move(job));
    }
    wake.notify_one();
}

int FrameWriter::getPending() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(jobs.size());
}

void FrameWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        std::shared_ptr<Job> job;
        wake.wait(lock,
                  [this, &job]
                  {
                      for (const std::shared_ptr<Job>& queued : jobs)
                      {
                          if (!queued->taken)
                          {
                              job = queued;
                              return true;
                          }
                      }
                      return stopping;
                  });
        if (job == nullptr)
        {
            // Stopping, with every frame taken; the others finish theirs.
            return;
        }
        job->taken = true;
        lock.unlock();
        QByteArray bytes;
        QString reason;
        const bool ok = ImageFileWriter::encode(job->image, job->format, -1, &bytes, &reason);
        lock.lock();
        job->image = QImage();
        job->bytes = std::move(bytes);
        job->reason = reason;
        job->ok = ok;
        job->encoded = true;
        writeReady(lock);
    }
}

void FrameWriter::writeReady(std::unique_lock<std::mutex>& lock)
{
    // One thread writes at a time, so that the files and the signals come in order. A frame
    // leaves the queue before it is announced, so that whoever hears of it counts it done.
    while (!writing && !jobs.empty() && jobs.front()->encoded)
    {
        std::shared_ptr<Job> job = jobs.front();
        writing = true;
        lock.unlock();
        QString reason = job->reason;
        const bool written =
            job->ok && ImageFileWriter::writeFile(job->bytes, job->fileName, &reason);
        lock.lock();
        if (written)
        {
            jobs.pop_front();
        }
        else
        {
            // The frames after a missing one would leave a gap in the numbers.
            failed = true;
            jobs.clear();
        }
        lock.unlock();
        if (written)
        {
            emit frameWritten(job->frame);
        }
        else
        {
            emit frameFailed(job->frame, job->fileName, reason);
        }
        lock.lock();
        writing = false;
    }
}
