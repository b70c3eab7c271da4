/*
 * Reads a file on a worker thread while a nested event loop keeps the window alive. run() lends
 * the reader a control object, holds back input through an application-wide event filter, and
 * waits until the thread has ended before it returns the result. cancel() reaches the read through
 * that control object, whose pointer also tells the filter whether a read is under way.
 */
#include "BackgroundRead.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QToolBar>

#include "StatusBar.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileReadControl.h"
#include "plugins/FileReadResult.h"

namespace
{

// Names the events the filter holds back. Events not listed, such as paint, timer and close
// events, pass.
bool isInput(QEvent::Type type)
{
    switch (type)
    {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

BackgroundRead::BackgroundRead(QMainWindow* window) : QObject(window), window(window)
{
    connect(StatusBar::getInstance(), &StatusBar::cancelRequested, this, &BackgroundRead::cancel);
}

BackgroundRead::~BackgroundRead() = default;

std::unique_ptr<FileReadResult> BackgroundRead::run(FileFormatPluginInterface* format,
                                                    const QString& fileName)
{
    FileReadControl readControl;
    control = &readControl;
    cancelled = false;
    std::unique_ptr<FileReadResult> result;
    QThread* target = thread();
    // The lambda refers to local variables of run(), so run() must not return before the worker
    // has ended; the wait() below sees to that.
    std::unique_ptr<QThread> worker(QThread::create(
        [&]
        {
            result = format->readFile(fileName, readControl);
            if (result != nullptr)
            {
                // The objects were made here; the scene takes them on its own thread.
                result->moveToThread(target);
            }
        }));
    worker->setObjectName(QStringLiteral("file read"));
    QEventLoop loop;
    // Connected before the start. The signal comes from the other thread and is queued for the
    // loop, so even a read that ends before exec() still makes the loop quit.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // No trace of an earlier operation's progress.
    StatusBar::getInstance()->resetProgress();
    holdInput(true);
    worker->start();
    // The window repaints and shows the progress meanwhile.
    loop.exec();
    if (!worker->isFinished())
    {
        // The loop was left early, as when the application quits: the read stops first.
        cancel();
    }
    worker->wait();
    holdInput(false);
    control = nullptr;
    if (cancelled)
    {
        // A read may complete just as it is cancelled; its result is dropped, so that a cancelled
        // read has no effect.
        result.reset();
    }
    return result;
}

void BackgroundRead::cancel()
{
    // Without a running read there is nothing to cancel, and the flag of the last read stays as it
    // was.
    if (control != nullptr)
    {
        cancelled = true;
        control->cancel();
    }
}

void BackgroundRead::holdInput(bool hold)
{
    StatusBar* statusBar = StatusBar::getInstance();
    if (hold)
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        qApp->installEventFilter(this);
        // The bars show that their commands wait; the filter keeps their shortcuts off too.
        QList<QWidget*> bars{window->menuBar()};
        for (QToolBar* bar : window->findChildren<QToolBar*>())
        {
            bars << bar;
        }
        for (QWidget* bar : bars)
        {
            // Bars that were disabled before are not recorded, so they stay disabled when the
            // input is given back.
            if (bar->isEnabled())
            {
                bar->setEnabled(false);
                disabled << bar;
            }
        }
        statusBar->setCancellable(true);
        return;
    }
    statusBar->setCancellable(false);
    for (const QPointer<QWidget>& bar : disabled)
    {
        // The pointer becomes null if the bar was destroyed during the read.
        if (bar != nullptr)
        {
            bar->setEnabled(true);
        }
    }
    disabled.clear();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool BackgroundRead::eventFilter(QObject* watched, QEvent* event)
{
    if (control == nullptr || !isInput(event->type()))
    {
        return false;
    }
    // Input reaches a widget through its window first; only the widget's copy decides.
    QWidget* widget = qobject_cast<QWidget*>(watched);
    // Shortcut events are held back for any receiver, since they go to actions and shortcut
    // objects that are not widgets.
    if (widget == nullptr && event->type() != QEvent::Shortcut)
    {
        return false;
    }
    const QPushButton* cancelButton =
        window->statusBar()->findChild<QPushButton*>(QStringLiteral("Cancel"));
    // The status bar's Cancel button is the one widget whose input passes.
    if (widget != nullptr && widget == cancelButton)
    {
        return false;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    {
        cancel();
    }
    // Returning true ends the event here, including the Escape that has just cancelled the read.
    return true;
}
