/*
 * Checks the Undo, Redo and Delete Object actions of the window against the edit history and the
 * scene. The fixture starts a window, loads three objects and looks the actions up by name; the
 * tests trigger them and read back texts, enabled states, object names and the modified flag.
 * Scene and history are singletons shared by the window and the tests, so the steps within a test
 * build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

#include "WindowFixture.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");

// A missing action is reported here under its name but still comes back as null, so the caller has
// to stop before using it.
QAction* action(TessalyWindow* window, const char* name)
{
    QAction* a = window->findChild<QAction*>(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
}

} // namespace

class EditActionsTest : public WindowTest
{
protected:
    // A failed ASSERT leaves this helper but not the test that called it.
    void loadThree()
    {
        ASSERT_TRUE(startWindow());
        writeScene(dataPath("three.tly"), tly, {"A", "B", "C"});
        window->setCurrentFileFilter(tly);
        window->load(dataPath("three.tly"));
        undo = action(window, "Undo");
        redo = action(window, "Redo");
        remove = action(window, "Delete Object");
        ASSERT_TRUE(undo && redo && remove);
    }

    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* remove = nullptr;
};

TEST_F(EditActionsTest, UndoAndRedoLeadTheEditMenuAndNameTheStep)
{
    loadThree();
    // The expected keys come from Qt, so the check holds on platforms with other or several
    // bindings.
    EXPECT_EQ(undo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
    EXPECT_EQ(redo->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
    QMenu* edit = nullptr;
    for (QAction* entry : window->menuBar()->actions())
    {
        if (entry->text() == "&Edit")
        {
            edit = entry->menu();
        }
    }
    ASSERT_NE(edit, nullptr);
    ASSERT_GE(edit->actions().size(), 3);
    EXPECT_EQ(edit->actions().at(0), undo);
    EXPECT_EQ(edit->actions().at(1), redo);
    EXPECT_TRUE(edit->actions().at(2)->isSeparator());
    QToolBar* files = window->findChild<QToolBar*>("file operations");
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->actions().contains(undo));
    EXPECT_TRUE(files->actions().contains(redo));
    EXPECT_FALSE(undo->icon().isNull());

    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo");
    // The last object, C, is the one that goes, and undoing makes it active again further down.
    remove->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B"}));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo Delete Object");
    EXPECT_EQ(undo->toolTip(), "Undo Delete Object");
    EXPECT_FALSE(redo->isEnabled());

    undo->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getName(), "C");
    EXPECT_EQ(redo->text(), "&Redo Delete Object");
    EXPECT_FALSE(undo->isEnabled());
    redo->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B"}));

    // In the middle of a stroke nothing is undone.
    EditHistory::getInstance()->beginStep("Paint Stroke");
    // The delete could be undone here, but the open step blocks it; triggering the disabled action
    // must change nothing either.
    EXPECT_FALSE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B"}));
    EditHistory::getInstance()->endStep();
    EXPECT_TRUE(undo->isEnabled());
}

// The modified mark, and so the close question, across save, undo and redo.
TEST_F(EditActionsTest, TheModifiedMarkFollowsTheHistory)
{
    loadThree();
    EXPECT_FALSE(window->isModified());
    remove->trigger();
    EXPECT_TRUE(window->isModified());
    undo->trigger();
    EXPECT_FALSE(window->isModified());
    redo->trigger();
    EXPECT_TRUE(window->isModified());

    window->save();
    EXPECT_FALSE(window->isModified());
    // The save was made with two objects, so undoing the delete moves away from the saved state
    // instead of back to it.
    undo->trigger();
    EXPECT_TRUE(window->isModified());
    answerMessageBox("Cancel");
    window->close();
    EXPECT_EQ(boxTitle, "Model modified!");
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 3u);

    // Back at the saved state, closing asks nothing.
    redo->trigger();
    EXPECT_FALSE(window->isModified());
    window->close();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(EditActionsTest, OpeningEmptiesTheHistoryAndAddingLeavesNoSavedState)
{
    loadThree();
    // Writing a scene file empties the scene, so it is written first.
    writeScene(dataPath("one.tly"), tly, {"D"});
    window->load(dataPath("three.tly"));
    remove->trigger();
    window->load(dataPath("three.tly"));
    // The delete made just before the second load would otherwise be undone on objects that are
    // gone.
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0);
    EXPECT_FALSE(undo->isEnabled());

    remove->trigger();
    window->add(dataPath("one.tly"));
    EXPECT_TRUE(window->isModified());
    // The step before the add still undoes, onto a scene that was never saved.
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    // C returns to its old place, the third, and the added D moves behind it.
    EXPECT_EQ(objectNames(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(window->isModified());
}
