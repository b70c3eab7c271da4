#include "StatusBar.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>

StatusBar* StatusBar::instance = nullptr;

StatusBar* StatusBar::getInstance()
{
    if (instance == nullptr)
    {
        instance = new StatusBar();
    }
    return instance;
}

void StatusBar::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

StatusBar::~StatusBar() = default;

void StatusBar::setStatusBar(QStatusBar* bar)
{
    statusBar = bar;
    if (statusBar != nullptr)
    {
        progressBar = new QProgressBar(statusBar);
        progressBar->setRange(0, 100);
        progressBar->setMaximumWidth(160);
        progressBar->setVisible(false);
        statusBar->addPermanentWidget(progressBar);
    }
}

void StatusBar::showMessage(const QString& text, int timeout)
{
    message = text;
    if (statusBar != nullptr)
    {
        statusBar->showMessage(text, timeout > 0 ? timeout : 0);
        // Long operations run on the user-interface thread; let the message show.
        if (timeout < 0 && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        {
            statusBar->repaint();
        }
    }
    emit messageShown(text, timeout);
}

void StatusBar::resetProgress()
{
    setProgress(0);
}

void StatusBar::setProgress(int value, bool finished)
{
    progress = value < 0 ? 0 : (value > 100 ? 100 : value);
    if (progressBar != nullptr)
    {
        progressBar->setValue(progress);
        progressBar->setVisible(!finished && progress > 0);
        if (progressBar->isVisible())
        {
            progressBar->repaint();
        }
    }
    emit progressChanged(progress);
}
