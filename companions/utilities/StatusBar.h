#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>

#include "utilities_export.h"

class QProgressBar;
class QPushButton;
class QStatusBar;

// The program's one status bar: messages and the progress of long operations. The main window
// hands over its QStatusBar; without one, messages are only kept and announced. Messages and
// progress may come from any thread (a file read on a worker thread): they are kept at once and
// shown, and announced, on the status bar's own thread.
class UTILITIES_EXPORT StatusBar : public QObject
{
    Q_OBJECT

public:
    static StatusBar* getInstance();
    static void destroyInstance();

    void setStatusBar(QStatusBar* statusBar);

    // timeout > 0: milliseconds until the message is cleared; 0 or -1: until the next message.
    void showMessage(const QString& text, int timeout);
    QString getMessage() const;

    void resetProgress();
    // progress from 0 to 100; finished is set only on the closing call with 100.
    void setProgress(int progress, bool finished = false);
    int getProgress() const { return progress.load() & valueBits; }

    // While on, a Cancel button beside the progress bar stops the operation that runs (it emits
    // cancelRequested()), and the progress bar stays in view. On the status bar's thread only.
    void setCancellable(bool on);
    bool isCancellable() const { return cancellable; }

signals:
    void messageShown(const QString& text, int timeout);
    void progressChanged(int progress);
    void cancelRequested();

private:
    StatusBar() = default;
    ~StatusBar() override;

    bool isOnOwnThread() const;
    void showProgress();
    void updateProgressBar();

    static StatusBar* instance;
    QPointer<QStatusBar> statusBar;
    QPointer<QProgressBar> progressBar;
    QPointer<QPushButton> cancelButton;
    mutable QMutex messageMutex;
    QString message;
    // The value, and finishedBit when it came with the closing call.
    static const int valueBits = 0xff;
    static const int finishedBit = 0x100;
    std::atomic<int> progress{0};
    // Progress set on another thread waits for one update on the status bar's.
    std::atomic<bool> progressPending{false};
    bool cancellable = false;
};
