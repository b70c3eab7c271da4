/*
 * Takes messages and progress from any thread and shows them on the thread the object lives on. A
 * call from elsewhere stores its data at once, the message under a mutex and the progress in an
 * atomic, and then queues the widget work, so the widgets are touched on one thread. Messages are
 * queued one by one, while progress steps are merged into a single pending update. The signals are
 * emitted after the widgets were updated.
 */
#include "StatusBar.h"

#include <QApplication>
#include <QMutexLocker>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>

StatusBar* StatusBar::instance = nullptr;

namespace
{

QMutex instanceMutex;

} // namespace

StatusBar* StatusBar::getInstance()
{
    // Two threads asking first at the same moment would otherwise create two objects.
    QMutexLocker lock(&instanceMutex);
    if (instance == nullptr)
    {
        instance = new StatusBar();
        // Shown on the application's thread, wherever it was first asked for.
        if (QCoreApplication* application = QCoreApplication::instance())
        {
            // An object can only be pushed away from its current thread, which just after creation
            // is this one. isOnOwnThread() and the queued calls rest on this; without an
            // application the object stays on the creating thread.
            instance->moveToThread(application->thread());
        }
    }
    return instance;
}

void StatusBar::destroyInstance()
{
    QMutexLocker lock(&instanceMutex);
    delete instance;
    instance = nullptr;
}

StatusBar::~StatusBar() = default;

bool StatusBar::isOnOwnThread() const
{
    return QThread::currentThread() == thread();
}

void StatusBar::setStatusBar(QStatusBar* bar)
{
    statusBar = bar;
    if (statusBar != nullptr)
    {
        // The bar is the parent and owns both widgets; the QPointer members turn null when it
        // deletes them, which the null checks below rely on.
        progressBar = new QProgressBar(statusBar);
        progressBar->setRange(0, 100);
        progressBar->setMaximumWidth(160);
        progressBar->setVisible(false);
        statusBar->addPermanentWidget(progressBar);
        cancelButton = new QPushButton(tr("Cancel"), statusBar);
        cancelButton->setObjectName(QStringLiteral("Cancel"));
        cancelButton->setVisible(false);
        // Escape is handled by whoever runs the operation; a click must not take the focus
        // from the window.
        cancelButton->setFocusPolicy(Qt::NoFocus);
        connect(cancelButton, &QPushButton::clicked, this, &StatusBar::cancelRequested);
        statusBar->addPermanentWidget(cancelButton);
    }
}

void StatusBar::showMessage(const QString& text, int timeout)
{
    {
        // The lock ends with this block. Held longer, it would block a slot of messageShown that
        // calls getMessage(), as the mutex is not recursive.
        QMutexLocker lock(&messageMutex);
        message = text;
    }
    if (!isOnOwnThread())
    {
        // The text is captured by value because the caller's string may be gone when the queued
        // call runs.
        QMetaObject::invokeMethod(
            this, [this, text, timeout] { showMessage(text, timeout); }, Qt::QueuedConnection);
        return;
    }
    if (statusBar != nullptr)
    {
        // QStatusBar takes 0 as no time limit, so -1 is mapped to 0 here.
        statusBar->showMessage(text, timeout > 0 ? timeout : 0);
        // Long operations on the user-interface thread keep it from painting; let the message
        // show.
        if (timeout < 0 && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        {
            statusBar->repaint();
        }
    }
    emit messageShown(text, timeout);
}

QString StatusBar::getMessage() const
{
    QMutexLocker lock(&messageMutex);
    return message;
}

void StatusBar::resetProgress()
{
    setProgress(0);
}

void StatusBar::setProgress(int value, bool finished)
{
    const int clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
    // Value and flag share one atomic, so a reader never pairs the value of one call with the flag
    // of another: 100 with finished is stored as 0x64 | 0x100 = 0x164.
    progress.store(clamped | (finished ? finishedBit : 0));
    if (isOnOwnThread())
    {
        // exchange() returns the former flag, so just the first caller since the last update
        // queues one; later callers only leave their value behind.
        showProgress();
    }
    else if (!progressPending.exchange(true))
    {
        // Many steps of a fast read become one update with the latest value.
        QMetaObject::invokeMethod(this, &StatusBar::showProgress, Qt::QueuedConnection);
    }
}

void StatusBar::showProgress()
{
    // Cleared before the value is read: a step stored after the read then queues its own update.
    // Cleared afterwards, that step could be lost.
    progressPending.store(false);
    updateProgressBar();
    emit progressChanged(getProgress());
}

void StatusBar::updateProgressBar()
{
    const int state = progress.load();
    const int value = state & valueBits;
    const bool finished = (state & finishedBit) != 0;
    if (progressBar != nullptr)
    {
        progressBar->setValue(value);
        // Without the Cancel button the bar shows for values 1 to 100 and hides at 0 or on the
        // closing call.
        progressBar->setVisible(cancellable || (!finished && value > 0));
        if (progressBar->isVisible() && !cancellable)
        {
            // Paints at once, as an operation that blocks this thread lets no paint event through.
            progressBar->repaint();
        }
    }
}

void StatusBar::setCancellable(bool on)
{
    cancellable = on;
    if (cancelButton != nullptr)
    {
        cancelButton->setVisible(on);
    }
    updateProgressBar();
}
