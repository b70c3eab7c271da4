/*
 * Drives the main window's Edit and Plugins menus through their actions and checks what is enabled
 * after loading, selecting, cutting, pasting and undoing. A test starts the window first, then
 * usually loads a scene written to disk, triggers actions by object name and reads the outcome
 * from the scene, the undo stack and the widgets. Those singletons are shared state, so the steps
 * inside a test build on one another and cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include "WindowFixture.h"
#include "model/ClipBoard.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");

class ClipboardCommandsTest : public WindowTest
{
protected:
    // Compares the whole text including the mnemonic, so callers pass "&Edit", not "Edit". Without
    // a match it records a non-fatal failure and returns null, and the test runs on.
    QMenu* menu(const QString& title) const
    {
        for (QAction* entry : window->menuBar()->actions())
        {
            if (entry->text() == title)
            {
                return entry->menu();
            }
        }
        ADD_FAILURE() << title.toStdString();
        return nullptr;
    }
    // Looks up by object name ("Cut"), not by the displayed text ("&Cut"); null when there is
    // none.
    QAction* action(const char* name) const { return window->findChild<QAction*>(name); }
    void expectEnabled(const QStringList& names, bool enabled) const
    {
        for (const QString& name : names)
        {
            EXPECT_EQ(window->findChild<QAction*>(name)->isEnabled(), enabled)
                << name.toStdString();
        }
    }
    void load(const QStringList& objects)
    {
        writeScene(dataPath("scene.tly"), tly, objects);
        // The window gets the same filter that wrote the file, and gets it before load() runs.
        window->setCurrentFileFilter(tly);
        window->load(dataPath("scene.tly"));
    }
};

} // namespace

TEST_F(ClipboardCommandsTest, TheEditMenuHoldsTheClipboardEntriesWithTheirKeys)
{
    ASSERT_TRUE(startWindow());
    QStringList texts;
    for (const QAction* entry : menu("&Edit")->actions())
    {
        texts << (entry->isSeparator() ? QStringLiteral("---") : entry->text());
    }
    // Compares seven consecutive entries starting at Cut. Entries before or after that run may
    // change freely, but one inserted inside it fails the test.
    EXPECT_EQ(texts.mid(texts.indexOf("&Cut"), 7),
              (QStringList{"&Cut", "Cut O&bject", "C&opy", "Co&py Object", "&Paste", "---",
                           "&Delete Object"}));
    const struct
    {
        const char* name;
        QKeySequence shortcut;
    } entries[] = {{"Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
                   {"Cut Object", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)},
                   {"Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
                   {"Copy Object", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                   {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)}};
    for (const auto& entry : entries)
    {
        ASSERT_NE(action(entry.name), nullptr) << entry.name;
        EXPECT_EQ(action(entry.name)->shortcut(), entry.shortcut) << entry.name;
        EXPECT_FALSE(action(entry.name)->isEnabled()) << entry.name;
    }
}

TEST_F(ClipboardCommandsTest, EntriesFollowTheSelectionTheObjectsAndTheClipboard)
{
    ASSERT_TRUE(startWindow());
    load({"A", "B"});
    expectEnabled({"Cut Object", "Copy Object", "Delete Object"}, true);
    // Loading brings objects but no selected surfels, and nothing has been copied yet.
    expectEnabled({"Cut", "Copy", "Paste"}, false);

    // The second selection offers nothing to cut.
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    // Indices count from 0, so 1 is the second selection. The same action is triggered again for
    // index 0 below, so only the index can explain the different result.
    tool->setActiveSelection(1);
    action("Active Object")->trigger();
    expectEnabled({"Cut", "Copy"}, false);
    tool->setActiveSelection(0);
    action("Active Object")->trigger();
    expectEnabled({"Cut", "Copy"}, true);

    action("Copy")->trigger();
    expectEnabled({"Paste"}, true);
    action("Cut")->trigger();
    expectEnabled({"Cut", "Copy"}, false);
    // Cut takes the surfels and leaves the emptied object in the scene: A and B are both still
    // listed after the paste.
    EXPECT_EQ(Scene::getInstance()->getActiveObject()->getSurfelCollection()->getNofSurfels(), 0u);
    action("Paste")->trigger();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B", "NewObject"}));
    QComboBox* chooser = window->findChild<QComboBox*>("object chooser");
    EXPECT_EQ(chooser->currentText(), "NewObject");
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    EXPECT_EQ(stack->undoText(), "Paste");
    // One undo removes the pasted object, yet the window still counts as modified.
    stack->undo();
    EXPECT_EQ(objectNames(), (QStringList{"A", "B"}));
    EXPECT_TRUE(window->isModified());

    // Cutting every object leaves nothing to cut or copy, but the clipboard to paste.
    action("Cut Object")->trigger();
    action("Cut Object")->trigger();
    EXPECT_EQ(Scene::getInstance()->getNofObjects(), 0u);
    expectEnabled({"Cut Object", "Copy Object", "Delete Object"}, false);
    expectEnabled({"Paste"}, true);
    // Only A comes back although both objects were cut, so A was cut last and the clipboard holds
    // just the latest cut.
    action("Paste")->trigger();
    EXPECT_EQ(objectNames(), QStringList{"A"});
    expectEnabled({"Cut Object", "Copy Object", "Delete Object"}, true);
}

// The plug-in menu lists the build's colour plug-ins and follows the scene.
TEST_F(ClipboardCommandsTest, ThePluginMenuFollowsTheScene)
{
    // Set before the window starts, because the menu is expected to be filled as soon as
    // startWindow() returns.
    Configuration::getInstance()->setPluginDirectory(TESSALY_PLUGIN_DIR);
    ASSERT_TRUE(startWindow());
    QMenu* plugins = menu("&Plugins");
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->actions().size(), 1);
    QMenu* colour = plugins->actions().first()->menu();
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->actions().size(), 2);
    for (QAction* entry : colour->actions())
    {
        EXPECT_FALSE(entry->isEnabled()) << entry->text().toStdString();
    }
    load({"A"});
    for (QAction* entry : colour->actions())
    {
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
    }
    // Deletes the only object; the undo below shows that the entries follow the undo stack as well
    // as loading.
    action("Delete Object")->trigger();
    EXPECT_FALSE(colour->actions().first()->isEnabled());
    EditHistory::getInstance()->getUndoStack()->undo();
    EXPECT_TRUE(colour->actions().first()->isEnabled());
}
