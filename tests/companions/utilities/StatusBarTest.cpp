#include <gtest/gtest.h>

#include <QMainWindow>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>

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
    EXPECT_EQ(shown.at(0).at(1).toInt(), -1);

    QProgressBar* progress = window.statusBar()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    bar->setProgress(40);
    EXPECT_EQ(bar->getProgress(), 40);
    EXPECT_EQ(progress->value(), 40);
    bar->setProgress(250);
    EXPECT_EQ(bar->getProgress(), 100);
    bar->setProgress(100, true);
    EXPECT_TRUE(progress->isHidden());
    bar->resetProgress();
    EXPECT_EQ(bar->getProgress(), 0);

    StatusBar::destroyInstance();
    // A fresh instance without a bar still keeps and announces messages.
    StatusBar::getInstance()->showMessage("Ready", 2000);
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Ready");
    StatusBar::destroyInstance();
}

TEST(SplashScreen, KeepsTheLastLine)
{
    SplashScreen::getInstance()->show();
    SplashScreen::getInstance()->showText("Renderer Splatter registered");
    EXPECT_EQ(SplashScreen::getInstance()->getText(), "Renderer Splatter registered");
    SplashScreen::destroyInstance();
}
