/*
 * Drives the StatusBar singleton against the status bar of a window that is never shown, and reads
 * the results from the child widgets, the getters and signal spies. Calls on the application's
 * thread take effect at once. Calls from another thread store their values immediately, but the
 * widgets and signals follow only when events are processed. Each StatusBar test destroys the
 * instance at its end so that the next one starts afresh.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QThread>
#include <thread>

#include "SplashScreen.h"
#include "StatusBar.h"

TEST(StatusBar, ShowsMessagesAndProgressInTheHandedOverBar)
{
    QMainWindow window;
    StatusBar* bar = StatusBar::getInstance();
    bar->setStatusBar(window.statusBar());
    QSignalSpy shown(bar, &StatusBar::messageShown);

    bar->showMessage("Loading...", -1);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Loading...");
    EXPECT_EQ(bar->getMessage(), "Loading...");
    ASSERT_EQ(shown.count(), 1);
    // The second signal argument is the second argument given to showMessage().
    EXPECT_EQ(shown.at(0).at(1).toInt(), -1);

    QProgressBar* progress = window.statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    bar->setProgress(40);
    EXPECT_EQ(bar->getProgress(), 40);
    EXPECT_EQ(progress->value(), 40);
    // Values above the range are cut to 100.
    bar->setProgress(250);
    EXPECT_EQ(bar->getProgress(), 100);
    bar->setProgress(100, true);
    // isHidden() reports the bar's own state; isVisible() would be false in any case, because the
    // window isn't shown.
    EXPECT_TRUE(progress->isHidden());
    bar->resetProgress();
    EXPECT_EQ(bar->getProgress(), 0);

    StatusBar::destroyInstance();
    // A fresh instance without a bar still keeps and announces messages.
    StatusBar::getInstance()->showMessage("Ready", 2000);
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Ready");
    StatusBar::destroyInstance();
}

TEST(StatusBar, MessagesAndProgressFromAnotherThreadAreShownOnItsOwn)
{
    QMainWindow window;
    StatusBar* bar = StatusBar::getInstance();
    bar->setStatusBar(window.statusBar());
    QProgressBar* progressBar = window.statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(progressBar, nullptr);
    QSignalSpy progress(bar, &StatusBar::progressChanged);
    QSignalSpy shown(bar, &StatusBar::messageShown);
    bool announcedHere = true;
    QObject::connect(bar, &StatusBar::progressChanged, &window,
                     [&announcedHere] {
                         announcedHere =
                             announcedHere && QThread::currentThread() == qApp->thread();
                     });

    std::thread reader(
        [bar]
        {
            bar->showMessage("Reading...", -1);
            for (int p = 1; p <= 60; ++p)
            {
                bar->setProgress(p);
            }
        });
    // Joining first makes the reads below free of a race, and since no events have run on this
    // thread yet, only the stored values can have changed.
    reader.join();
    // Kept at once for the other thread, which compares its progress with it.
    EXPECT_EQ(bar->getProgress(), 60);
    EXPECT_EQ(bar->getMessage(), "Reading...");
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(shown.count(), 0);

    // Delivers the waiting updates on this thread; without it the widgets and spies would stay as
    // they were.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.statusBar()->currentMessage(), "Reading...");
    ASSERT_EQ(shown.count(), 1);
    // The steps that came while one update waited became that update, with the latest value.
    ASSERT_EQ(progress.count(), 1);
    // Sixty calls end in a single signal, which carries the last value and not the first.
    EXPECT_EQ(progress.at(0).at(0).toInt(), 60);
    EXPECT_EQ(progressBar->value(), 60);
    EXPECT_TRUE(announcedHere);

    StatusBar::destroyInstance();
    // Made first on another thread, it still belongs to the application's.
    std::thread([] { StatusBar::getInstance()->showMessage("Ready", 2000); }).join();
    // The thread that made the instance has already ended; an object still bound to it would get
    // no more queued calls.
    EXPECT_EQ(StatusBar::getInstance()->thread(), qApp->thread());
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Ready");
    StatusBar::destroyInstance();
}

TEST(StatusBar, TheCancelButtonShowsWhileAnOperationCanBeStopped)
{
    QMainWindow window;
    StatusBar* bar = StatusBar::getInstance();
    bar->setStatusBar(window.statusBar());
    QProgressBar* progressBar = window.statusBar()->findChild<QProgressBar*>();
    // Found by its object name, so renaming the button object breaks this lookup even if its label
    // stays the same.
    QPushButton* cancel = window.statusBar()->findChild<QPushButton*>("Cancel");
    ASSERT_NE(progressBar, nullptr);
    ASSERT_NE(cancel, nullptr);
    // isVisibleTo() asks whether the button would show if the window did, which works without
    // showing the window.
    EXPECT_FALSE(cancel->isVisibleTo(&window));
    QSignalSpy requested(bar, &StatusBar::cancelRequested);

    bar->setCancellable(true);
    bar->resetProgress();
    EXPECT_TRUE(cancel->isVisibleTo(&window));
    // In view from the start, and through the closing calls of the steps.
    EXPECT_TRUE(progressBar->isVisibleTo(&window));
    // The same closing argument hides the bar in the first test; while an operation can be
    // cancelled, the bar stays.
    bar->setProgress(50, true);
    EXPECT_TRUE(progressBar->isVisibleTo(&window));
    cancel->click();
    EXPECT_EQ(requested.count(), 1);

    bar->setCancellable(false);
    EXPECT_FALSE(cancel->isVisibleTo(&window));
    // Leaving the cancellable state also hides the bar that the closing call had left in view.
    EXPECT_FALSE(progressBar->isVisibleTo(&window));
    StatusBar::destroyInstance();
}

TEST(SplashScreen, KeepsTheLastLine)
{
    SplashScreen::getInstance()->show();
    SplashScreen::getInstance()->showText("Renderer Splatter registered");
    EXPECT_EQ(SplashScreen::getInstance()->getText(), "Renderer Splatter registered");
    SplashScreen::destroyInstance();
}
