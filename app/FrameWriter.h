#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Stores an animation's frames beside the user interface, so that encoding and writing them
// overlap with drawing the next ones: a few threads encode frames side by side, and the files
// are written in the order the frames were queued. The first frame that cannot be stored is
// reported and drops the frames queued after it; the frames written before it stay.
class FrameWriter : public QObject
{
    Q_OBJECT

public:
    // Encoding threads: 0 chooses from the machine's cores.
    explicit FrameWriter(int encoders = 0);
    // Stores what is queued first.
    ~FrameWriter() override;

    int getEncoderCount() const { return static_cast<int>(threads.size()); }
    // Forgets an earlier failure: frames are taken again.
    void restart();
    void write(int frame, const QImage& image, const QString& fileName, const QString& format);
    // Frames queued and not yet written.
    int getPending() const;

signals:
    // Emitted from the writer's threads, in the order of the frames.
    void frameWritten(int frame);
    void frameFailed(int frame, const QString& fileName, const QString& reason);

private:
    struct Job
    {
        int frame;
        QImage image;
        QString fileName;
        QString format;
        bool taken = false;
        bool encoded = false;
        bool ok = false;
        QByteArray bytes;
        QString reason;
    };

    void run();
    // Writes the encoded frames at the head of the queue, in order; called with the lock held.
    void writeReady(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    bool writing = false;
    bool failed = false;
    bool stopping = false;
    std::vector<std::thread> threads;
};
