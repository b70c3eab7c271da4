// File → Open Recent: the files opened or saved last, kept between runs.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "RecentFilesMenu.h"
#include "WindowFixture.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");

// The tests work from files on disk: scene() writes one, open() loads it, and menu() is asked of
// the window at each use, so no menu pointer is held across restartWindow().
class RecentFilesTest : public WindowTest
{
protected:
    RecentFilesMenu* menu() const { return window->getRecentFilesMenu(); }

    // The entries shown: their texts and tool tips.
    QStringList texts() const
    {
        QStringList shown;
        for (const QAction* action : menu()->actions())
        {
            if (action->isVisible() && !action->isSeparator())
            {
                shown << action->text();
            }
        }
        return shown;
    }
    // The index counts hidden actions and separators too, unlike positions in texts(). The two
    // agree for the files because these come first in the menu.
    QAction* entry(int index) const { return menu()->actions().at(index); }
    QAction* clearEntry() const { return menu()->findChild<QAction*>("Clear Menu"); }

    QString scene(const QString& name)
    {
        const QString path = dataPath(name);
        // The part before the first dot becomes the object's name, "first.tly" giving "first", so
        // a test can tell from the objects which scene is loaded.
        writeScene(path, tly, {name.section('.', 0, 0)});
        return path;
    }
    void open(const QString& path)
    {
        window->setCurrentFileFilter(tly);
        window->load(path);
    }
};

} // namespace

TEST_F(RecentFilesTest, TheTenNewestFilesNewestFirstWithTheirPaths)
{
    ASSERT_TRUE(startWindow());
    // The File menu: after Open Scene, disabled while there is nothing to open.
    EXPECT_FALSE(menu()->menuAction()->isEnabled());
    EXPECT_TRUE(texts() == QStringList{"Clear Menu"});
    QStringList paths;
    // Twelve files are two more than the list keeps: s0 and s1 drop out, and s11 down to s2
    // remain.
    for (int i = 0; i < 12; ++i)
    {
        paths << scene(QStringLiteral("s%1.tly").arg(i));
        open(paths.last());
    }
    EXPECT_TRUE(menu()->menuAction()->isEnabled());
    QStringList wanted;
    for (int i = 11; i >= 2; --i)
    {
        wanted << paths[i];
    }
    EXPECT_EQ(menu()->getFiles(), wanted);
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[0], "&1 s11.tly");
    EXPECT_EQ(shown[8], "&9 s3.tly");
    // The ampersand marks the shortcut key. Digits 1 to 9 are taken by the entries above, so the
    // tenth uses the 0 of its "10".
    EXPECT_EQ(shown[9], "1&0 s2.tly");
    EXPECT_EQ(shown[10], "Clear Menu");
    EXPECT_EQ(entry(0)->toolTip(), paths[11]);
    EXPECT_TRUE(menu()->toolTipsVisible());

    // Opened again, a file moves to the front and is listed once.
    open(paths[5]);
    // s5 was already among the ten, so moving it pushes no other file out and the size stays 10.
    EXPECT_EQ(menu()->getFiles().first(), paths[5]);
    EXPECT_EQ(menu()->getFiles().count(paths[5]), 1);
    EXPECT_EQ(menu()->getFiles().size(), 10);
    // A file that could not be read is not listed.
    const QString junk = dataPath("junk.tly");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no scene");
    // Closing flushes the text to disk before the window reads the file.
    file.close();
    // Its failure is told in a box.
    answerMessageBox("OK");
    open(junk);
    EXPECT_FALSE(menu()->getFiles().contains(junk));
}

TEST_F(RecentFilesTest, SavedDroppedAndAddedFilesAreListedAndTheListOutlivesTheRun)
{
    ASSERT_TRUE(startWindow());
    open(scene("first.tly"));
    const QString dropped = scene("dropped.tly");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped)});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // event() is protected in QWidget but public in QObject. The call is virtual, so the window's
    // own handler still runs through the cast.
    static_cast<QObject*>(window)->event(&drop);
    const QString saved = dataPath("saved.tly");
    answerFileDialog(tly, saved);
    ASSERT_TRUE(window->saveAs());
    // Newest first, the reverse of the steps above: opened, dropped, then saved.
    const QStringList files{saved, dropped, dataPath("first.tly")};
    EXPECT_EQ(menu()->getFiles(), files);

    ASSERT_TRUE(restartWindow());
    EXPECT_EQ(menu()->getFiles(), files);
    clearEntry()->trigger();
    EXPECT_TRUE(menu()->getFiles().isEmpty());
    EXPECT_FALSE(menu()->menuAction()->isEnabled());
    // A second restart shows that the emptied list is kept as well, and the old entries do not
    // come back.
    ASSERT_TRUE(restartWindow());
    EXPECT_TRUE(menu()->getFiles().isEmpty());
}

TEST_F(RecentFilesTest, ChoosingAnEntryOpensItAfterAskingAboutChanges)
{
    ASSERT_TRUE(startWindow());
    const QString first = scene("first.tly");
    const QString second = scene("second.tly");
    open(first);
    open(second);
    ASSERT_EQ(texts().first(), "&1 second.tly");
    makeChange();
    answerMessageBox("Cancel");
    // second.tly was opened last and is entry 0, so entry 1 is first.tly. Cancelling must leave
    // the "second" scene in place.
    entry(1)->trigger();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "second");

    answerMessageBox("Open New Scene Anyway");
    // The cancelled attempt did not reorder the list, so the same index still means first.tly.
    entry(1)->trigger();
    EXPECT_EQ(objectNames(), QStringList{"first"});
    EXPECT_EQ(window->getCurrentFileName(), first);
    EXPECT_EQ(menu()->getFiles().first(), first);
    EXPECT_FALSE(window->isModified());
}

TEST_F(RecentFilesTest, AFileThatIsGoneIsTakenOffWithAMessage)
{
    ASSERT_TRUE(startWindow());
    const QString gone = scene("gone.tly");
    open(gone);
    open(scene("kept.tly"));
    ASSERT_TRUE(QFile::remove(gone));
    // gone.tly was opened before kept.tly and so stands second.
    entry(1)->trigger();
    EXPECT_EQ(menu()->getFiles(), QStringList{dataPath("kept.tly")});
    EXPECT_EQ(message(), "The file " + TessalyWindow::getDisplayName(gone) +
                             " is gone; it was taken off the recent files");
    // The scene is left as it was.
    EXPECT_EQ(objectNames(), QStringList{"kept"});
}
