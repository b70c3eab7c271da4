// Reading a file in the window: the read runs on a worker thread while the window's event loop
// goes on, shows its progress and can be cancelled, and a cancelled read changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUndoStack>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "ModalDialogs.h"
#include "StatusBar.h"
#include "ThreadedRead.h"
#include "WindowFixture.h"
#include "model/EditHistory.h"
#include "model/Scene.h"
#include "plugins/FileReadControl.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");

// Holds the read at its first checkpoint past half of it, on the reading thread, until the test
// lets it go on.
class HoldHalfWay
{
public:
    HoldHalfWay()
    {
        FileReadControl::setCheckpoint([this] { hold(); });
    }
    ~HoldHalfWay()
    {
        release();
        FileReadControl::setCheckpoint({});
    }
    HoldHalfWay(const HoldHalfWay&) = delete;
    HoldHalfWay& operator=(const HoldHalfWay&) = delete;

    bool isHeld()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return held;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        wake.notify_all();
    }
    // The thread the read ran on.
    QThread* getReadingThread()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return readingThread;
    }
    int getHeldAt()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return heldAt;
    }

private:
    void hold()
    {
        std::unique_lock<std::mutex> lock(mutex);
        readingThread = QThread::currentThread();
        const int progress = StatusBar::getInstance()->getProgress();
        if (heldAt >= 0 || progress < 50)
        {
            return;
        }
        heldAt = progress;
        held = true;
        wake.wait(lock, [this] { return released; });
        held = false;
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool held = false;
    bool released = false;
    int heldAt = -1;
    QThread* readingThread = nullptr;
};

// Runs the check on this thread's event loop once the read is held, then lets the read go on.
// The check runs inside the window's own loop: the command that reads has not returned yet.
void whileHeld(HoldHalfWay& hold, QObject* owner, std::function<void()> check)
{
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, &hold, check]
                     {
                         if (!hold.isHeld())
                         {
                             return;
                         }
                         poll->stop();
                         check();
                         hold.release();
                     });
    poll->start(5);
}

QProgressBar* progressBar(TessalyWindow* window)
{
    return window->statusBar()->findChild<QProgressBar*>();
}

QPushButton* cancelButton(TessalyWindow* window)
{
    return window->statusBar()->findChild<QPushButton*>(QStringLiteral("Cancel"));
}

} // namespace

class BackgroundReadTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(startWindow());
        writeScene(dataPath("first.tly"), tly, {"Kept", "Other"}, 50);
        // Two large objects: the read is half-way once the first is read.
        writeScene(dataPath("large.tly"), tly, {"A", "B"}, 30000);
        // Shown, so that the Cancel button takes real clicks.
        window->show();
        window->setCurrentFileFilter(tly);
        window->load(dataPath("first.tly"));
        ASSERT_EQ(Scene::getInstance()->getNofObjects(), 2u);
    }

    // Reading never asks anything; a box would fail the test instead of holding it up.
    ModalDialogs noDialog;
};

TEST_F(BackgroundReadTest, ReadsOnAWorkerThreadWhileTheWindowShowsTheProgress)
{
    HoldHalfWay hold;
    // The progress as the window's thread is told of it, while the read runs.
    QList<int> shownWhileReading;
    bool announcedHere = true;
    QObject::connect(StatusBar::getInstance(), &StatusBar::progressChanged, window,
                     [&](int progress)
                     {
                         announcedHere =
                             announcedHere && QThread::currentThread() == qApp->thread();
                         if (StatusBar::getInstance()->isCancellable())
                         {
                             shownWhileReading << progress;
                         }
                     });
    bool checked = false;
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout,
                     [&]
                     {
                         // Held, and the window's loop has shown where the read is.
                         if (!hold.isHeld() || progressBar(window)->value() != hold.getHeldAt())
                         {
                             return;
                         }
                         poll->stop();
                         checked = true;
                         EXPECT_TRUE(progressBar(window)->isVisibleTo(window));
                         EXPECT_GE(progressBar(window)->value(), 50);
                         EXPECT_LT(progressBar(window)->value(), 100);
                         ASSERT_NE(cancelButton(window), nullptr);
                         EXPECT_TRUE(cancelButton(window)->isVisibleTo(window));
                         EXPECT_TRUE(cancelButton(window)->isEnabled());
                         // The commands wait; the scene is still the one before.
                         EXPECT_FALSE(window->menuBar()->isEnabled());
                         EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "Other");
                         hold.release();
                     });
    poll->start(5);
    window->load(dataPath("large.tly"));

    EXPECT_TRUE(checked);
    EXPECT_NE(hold.getReadingThread(), nullptr);
    EXPECT_NE(hold.getReadingThread(), qApp->thread());
    EXPECT_TRUE(announcedHere);
    ASSERT_FALSE(shownWhileReading.isEmpty());
    EXPECT_GE(*std::max_element(shownWhileReading.begin(), shownWhileReading.end()), 50);
    // The scene changed once the read was complete, on this thread.
    EXPECT_EQ(message(), "Loaded Scene " + TessalyWindow::getDisplayName(dataPath("large.tly")));
    EXPECT_EQ(objectNames(), (QStringList{"A", "B"}));
    for (Object* object : Scene::getInstance()->getObjects(false))
    {
        EXPECT_EQ(object->thread(), qApp->thread());
    }
    EXPECT_FALSE(cancelButton(window)->isVisibleTo(window));
    EXPECT_TRUE(window->menuBar()->isEnabled());
}

TEST_F(BackgroundReadTest, AnOpenOrAddCancelledHalfWayLeavesTheSceneUnchanged)
{
    struct Case
    {
        bool adding;
        bool escape;
        const char* message;
    };
    const Case cases[] = {
        {false, false, "Loading of Scene %1 cancelled"},
        {true, false, "Adding of Scene %1 cancelled"},
        {false, true, "Loading of Scene %1 cancelled"},
        {true, true, "Adding of Scene %1 cancelled"},
    };
    QUndoStack* history = EditHistory::getInstance()->getUndoStack();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.adding ? "Add" : "Open") + (c.escape ? ", Escape" : ", Cancel"));
        makeChange();
        const SceneContent before = SceneContent::take();
        const int steps = history->count();
        const QString title = window->windowTitle();
        HoldHalfWay hold;
        whileHeld(hold, window,
                  [&]
                  {
                      // Nothing else starts meanwhile: neither a second read nor a command.
                      window->add(dataPath("first.tly"));
                      EXPECT_EQ(message(), "A file is being read: wait for it, or cancel it first");
                      window->findChild<QAction*>("&Close")->trigger();
                      EXPECT_TRUE(SceneContent::take().hasSameValues(before));
                      if (c.escape)
                      {
                          QTest::keyClick(window, Qt::Key_Escape);
                      }
                      else
                      {
                          ASSERT_NE(cancelButton(window), nullptr);
                          QTest::mouseClick(cancelButton(window), Qt::LeftButton);
                      }
                  });
        c.adding ? window->add(dataPath("large.tly")) : window->load(dataPath("large.tly"));

        EXPECT_GE(hold.getHeldAt(), 50);
        EXPECT_EQ(message(),
                  QString(c.message).arg(TessalyWindow::getDisplayName(dataPath("large.tly"))));
        const SceneContent after = SceneContent::take();
        EXPECT_EQ(after.objects, before.objects);
        EXPECT_TRUE(after.hasSameValues(before));
        EXPECT_EQ(objectNames(), (QStringList{"Kept", "Other"}));
        EXPECT_EQ(window->getCurrentFileName(), dataPath("first.tly"));
        EXPECT_EQ(window->getCurrentFileFilter(), tly);
        EXPECT_EQ(window->windowTitle(), title);
        EXPECT_TRUE(window->isModified());
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_EQ(history->count(), steps);
        EXPECT_FALSE(progressBar(window)->isVisibleTo(window));
        EXPECT_TRUE(window->menuBar()->isEnabled());
        // The window takes commands again.
        window->findChild<QAction*>("Delete Object")->trigger();
        EXPECT_EQ(Scene::getInstance()->getNofObjects(), 1u);
        history->undo();
        EXPECT_EQ(Scene::getInstance()->getNofObjects(), 2u);
    }
}

TEST_F(BackgroundReadTest, ClosingTheWindowDuringAReadCancelsItAndThenCloses)
{
    QPointer<TessalyWindow> watched(window);
    const SceneContent before = SceneContent::take();
    HoldHalfWay hold;
    bool closedAtOnce = true;
    whileHeld(hold, window, [&] { closedAtOnce = window->QWidget::close(); });
    window->load(dataPath("large.tly"));

    EXPECT_FALSE(closedAtOnce);
    ASSERT_FALSE(watched.isNull());
    EXPECT_TRUE(SceneContent::take().hasSameValues(before));
    EXPECT_EQ(message(), "Loading of Scene " +
                             TessalyWindow::getDisplayName(dataPath("large.tly")) + " cancelled");
    // Once the command has returned, the window closes as ever: the scene is unchanged, so it
    // asks nothing.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    window = nullptr;
}
