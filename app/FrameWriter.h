#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Writes an animation's frames on a thread of its own, in the order they were queued, so that
// encoding and writing a frame overlap with drawing the next one. The first frame that cannot
// be written is reported and drops the frames queued after it; the frames written before it
// stay.
class FrameWriter : public QObject
{
    Q_OBJECT

public:
    FrameWriter();
    // Writes what is queued first.
    ~FrameWriter() override;

    // Forgets an earlier failure: frames are taken again.
    void restart();
    void write(int frame, const QImage& image, const QString& fileName, const QString& format);
    // Frames queued or being written.
    int getPending() const;

signals:
    // Emitted from the writer's thread.
    void frameWritten(int frame);
    void frameFailed(int frame, const QString& fileName, const QString& reason);

private:
    struct Job
    {
        int frame;
        QImage image;
        QString fileName;
        QString format;
    };

    void run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    int pending = 0;
    bool failed = false;
    bool stopping = false;
    std::thread thread;
};
