/*
 * Triggers the selection menu's entries and checks what they do to the surfel flags, to the signal
 * for cut and copy and to the rendered tint. The fixture builds a scene of two objects, connects
 * the commands to a bare main window and a selection tool, and renders once before each test.
 * Results are read from the flags of the front object or from the frame buffer.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>

#include "RenderedScene.h"
#include "SelectionCommands.h"
#include "tools/SelectionTool.h"

namespace
{

class SelectionCommandsTest : public RenderedScene
{
protected:
    void SetUp() override
    {
        RenderedScene::SetUp();
        // Two plates, the active one in front: all visible and the whole object differ.
        addPlate("hidden", 0.0f, 0.0f, plateZ - 50.0f, 100.0f, 2.0f, 0xff0000ffu);
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 50.0f, 2.0f, 0xffc08040u);
        // A second layer of the same object, 30 units behind its front; the other object lies 50
        // units behind.
        fillPlate(plate, 0.0f, 0.0f, plateZ - 30.0f, 20.0f, 2.0f, 0xff00ff00u);
        window = std::make_unique<QMainWindow>();
        commands = new SelectionCommands(window.get());
        tool = std::make_unique<SelectionTool>();
        commands->setSelectionTool(tool.get());
        render();
    }
    void TearDown() override
    {
        // The window goes while the tool handed to the commands still exists; the base fixture
        // cleans up last.
        window.reset();
        tool.reset();
        RenderedScene::TearDown();
    }

    // Matches the exact text, ampersand included. An unknown text is recorded as a failure before
    // null is returned.
    QAction* action(const QString& text) const
    {
        for (QAction* a : commands->getMenu()->actions())
        {
            if (a->text() == text)
            {
                return a;
            }
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Counts the first selection in the front object only. The collection itself keeps the
    // position of the walk, so two walks over it must not be nested.
    int selected() const
    {
        int n = 0;
        SurfelCollection* collection = plate->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            n += s->testFlag(SurfelInterface::SELECTION_1);
        }
        return n;
    }

    Object* plate = nullptr;
    std::unique_ptr<QMainWindow> window;
    // Not deleted by the fixture, unlike the window and the tool, which it owns.
    SelectionCommands* commands = nullptr;
    std::unique_ptr<SelectionTool> tool;
};

TEST_F(SelectionCommandsTest, MenuEntriesAndShortcuts)
{
    QMenu* menu = commands->getMenu();
    EXPECT_EQ(menu->title(), "&Select");
    const std::pair<const char*, QKeySequence> entries[] = {
        {"&All Visible", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"&Active Object", QKeySequence(Qt::ALT | Qt::Key_A)},
        {"&None", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {"&Invert", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)}};
    // Stops the test here on another size, because the loop indexes four entries.
    ASSERT_EQ(menu->actions().size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(menu->actions().at(i)->text(), entries[i].first);
        EXPECT_EQ(menu->actions().at(i)->shortcut(), entries[i].second);
    }
    // Not one of the four menu entries: it is found through the window, and must be in the
    // window's action list for its shortcut to work there.
    QAction* toggle = window->findChild<QAction*>("Toggle Selection Visualization");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_TRUE(window->actions().contains(toggle));

    commands->setAvailable(false);
    EXPECT_FALSE(menu->menuAction()->isEnabled());
    EXPECT_FALSE(action("&All Visible")->isEnabled());
    commands->setAvailable(true);
    EXPECT_TRUE(action("&Invert")->isEnabled());
}

TEST_F(SelectionCommandsTest, CommandsDriveTheSelectionTool)
{
    const int all = static_cast<int>(plate->getSurfelCollection()->getNofSurfels());
    action("&All Visible")->trigger();
    const int visible = selected();
    // The layer behind the front plate of the same object stays out.
    EXPECT_GT(visible, 0);
    EXPECT_LT(visible, all);
    action("&Invert")->trigger();
    // If 60 of 100 surfels were visible, 40 would have to be selected now.
    EXPECT_EQ(selected(), all - visible);
    action("&Active Object")->trigger();
    EXPECT_EQ(selected(), all);
    action("&None")->trigger();
    EXPECT_EQ(selected(), 0);
}

TEST_F(SelectionCommandsTest, OnlyTheFirstSelectionOffersCutAndCopy)
{
    QSignalSpy available(commands, &SelectionCommands::cutAndCopyAvailable);
    // Selecting while the second selection (index 1) is active must stay silent.
    tool->setActiveSelection(1);
    action("&All Visible")->trigger();
    EXPECT_EQ(available.count(), 0);
    tool->setActiveSelection(0);
    action("&All Visible")->trigger();
    // Switching back to index 0 and selecting may emit one signal between them, carrying true;
    // clearing the selection then adds one with false.
    ASSERT_EQ(available.count(), 1);
    EXPECT_TRUE(available.at(0).at(0).toBool());
    action("&None")->trigger();
    ASSERT_EQ(available.count(), 2);
    EXPECT_FALSE(available.at(1).at(0).toBool());
}

TEST_F(SelectionCommandsTest, ToggleShowsOrHidesTheTint)
{
    action("&Active Object")->trigger();
    // The whole object is selected, so this pixel shows the tint. The test never calls render()
    // itself: each toggle must have redrawn the picture by the time trigger() returns.
    const QRgb tinted = main->getFrameBuffer()->getColor(100, 100);
    window->findChild<QAction*>("Toggle Selection Visualization")->trigger();
    EXPECT_FALSE(main->isSelectionVisualizationEnabled());
    EXPECT_NE(main->getFrameBuffer()->getColor(100, 100), tinted);
    window->findChild<QAction*>("Toggle Selection Visualization")->trigger();
    EXPECT_TRUE(main->isSelectionVisualizationEnabled());
    EXPECT_EQ(main->getFrameBuffer()->getColor(100, 100), tinted);
}

} // namespace
