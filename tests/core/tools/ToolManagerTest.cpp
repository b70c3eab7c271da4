/*
 * Checks how the tool manager builds its tool bar, chooses the current tool and passes input and
 * repaints on to it. Each test calls startTools() first, then acts as a user or the program would:
 * by clicks, keys, drags, menu choices, a new directory setting or another main renderer. Results
 * are read from the buttons, which are found by object name, and from the call log that the
 * fixture tool keeps in its "calls" property. That log grows over a whole test, so its expected
 * lists fix the order of calls and also prove that nothing else arrived.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

#include "DebugLines.h"
#include "SplashScreen.h"
#include "ToolFixture.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"
#include "tools/ColorPickerTool.h"
#include "tools/CoreTools.h"
#include "tools/NavigationTool.h"
#include "tools/ToolManager.h"

namespace
{

// A reference, not a copy, so that checks see lines logged after this was set up.
QStringList& debugMessages = DebugLines::lines();

// The manager's debug lines, which are off unless asked for.
class ToolMessages : public DebugLines
{
public:
    // Tests create this before startTools(), so that the switch is already on when the directory
    // is walked.
    ToolMessages() : DebugLines(QStringLiteral("tessaly.tools.debug=true")) {}
};

// Reads the log by property name, so the tests need no header of the plug-in. An object without
// the property gives an empty list.
QStringList calls(const QObject* tool)
{
    return tool->property("calls").toStringList();
}

} // namespace

// The library ValidTool shows up as the button "Fixture Tool". Navigation is current and checked
// although the empty scene keeps its button disabled: being current does not depend on being
// usable.
TEST_F(ToolTest, StartsWithNavigationCurrentInABarOnTheLeft)
{
    startTools({"ValidTool"});
    QToolBar* bar = ToolManager::getInstance()->getToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->palette().color(QPalette::Button), QColor(220, 205, 180));
    // Core tools first, then the plug-ins.
    EXPECT_EQ(buttonNames(), QStringList({"Color Picker Tool", "Selection Tool", "Navigation Tool",
                                          "Fixture Tool"}));
    EXPECT_EQ(currentTool(), navigationTool());
    EXPECT_TRUE(button("Navigation Tool")->isChecked());
    // The picker held by CoreTools must be the very one shown in the bar, not a second instance.
    EXPECT_EQ(CoreTools::getInstance()->getColorPickerTool()->getToolButton(),
              button("Color Picker Tool"));
    // An empty scene: nothing to navigate or to pick from.
    EXPECT_FALSE(button("Navigation Tool")->isEnabled());
    EXPECT_FALSE(button("Color Picker Tool")->isEnabled());
    EXPECT_TRUE(button("Fixture Tool")->isEnabled());
    // No explicit availability check follows here or after the reset: the buttons must follow the
    // scene by themselves.
    addObject("o", {0});
    EXPECT_TRUE(button("Navigation Tool")->isEnabled());
    EXPECT_TRUE(button("Color Picker Tool")->isEnabled());
    Scene::getInstance()->reset(true, true);
    EXPECT_FALSE(button("Navigation Tool")->isEnabled());
}

// The tools are built twice here. The first start already makes two fixture buttons, so finding
// four at the end would mean that the old ones had stayed in the bar.
TEST_F(ToolTest, PluginLibrariesAreToolsOnlyWithBothEntryPoints)
{
    ToolMessages messages;
    // Two libraries of the same tool name are two tools; names are only shown.
    startTools({"ValidTool", "ValidTool:SameName.so", "ToolWithoutName"});
    // Written after startTools(), so only the second walk meets it.
    QFile garbage(toolDirectory() + "/Garbage.so");
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("this is not a shared library");
    garbage.close();
    // A new directory setting walks it again and rebuilds every tool.
    Configuration::getInstance()->setToolDirectory(toolDirectory());

    EXPECT_EQ(buttonNames(), QStringList({"Color Picker Tool", "Selection Tool", "Navigation Tool",
                                          "Fixture Tool", "Fixture Tool"}));
    // The splash text is "Tool ", the tool's name and " registered", hence the doubled word. A
    // rejected library must not replace it.
    EXPECT_EQ(SplashScreen::getInstance()->getText(), "Tool Fixture Tool registered");
    for (const char* file : {"ToolWithoutName.so", "Garbage.so"})
    {
        EXPECT_TRUE(debugMessages.contains(
            QStringLiteral("ToolDirWalk: applyFileMethod: File %1 is not a valid tool, "
                           "ignoring it.")
                .arg(file)))
            << file;
    }
    // The old tools are gone with their buttons; the new navigation tool is current.
    EXPECT_EQ(
        ToolManager::getInstance()->getToolBar()->findChildren<QToolButton*>("Fixture Tool").size(),
        2);
    // Compared by button, because navigationTool() still holds the pointer from the first start.
    EXPECT_EQ(currentTool()->getToolButton(), button("Navigation Tool"));
    EXPECT_TRUE(button("Navigation Tool")->isChecked());
}

// The first start has an empty but existing directory; the path set afterwards lies inside it and
// was never created. The core tools must be built again all the same, with navigation current.
TEST_F(ToolTest, AMissingToolDirectoryLeavesTheCoreTools)
{
    ToolMessages messages;
    startTools();
    Configuration::getInstance()->setToolDirectory(toolDirectory() + "/missing");
    EXPECT_TRUE(debugMessages.contains("ToolManager: initialize: WARNING: tool plugin directory "
                                       "not found, ignoring plugin tools."));
    EXPECT_EQ(buttonNames(),
              QStringList({"Color Picker Tool", "Selection Tool", "Navigation Tool"}));
    EXPECT_EQ(currentTool()->getToolButton(), button("Navigation Tool"));
}

TEST_F(ToolTest, ButtonsSwitchToolsAndOnlyTheCurrentToolHearsTheRepaints)
{
    startTools({"ValidTool"});
    // Created after the start, so the initial choice of navigation is not counted and the click
    // must give exactly one signal.
    QSignalSpy changed(ToolManager::getInstance(), &ToolManager::toolChanged);
    button("Fixture Tool")->click();
    ToolInterface* fixture = currentTool();
    ASSERT_EQ(fixture->getToolButton(), button("Fixture Tool"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<const ToolInterface*>(), fixture);
    EXPECT_FALSE(button("Navigation Tool")->isChecked());

    emit mainRenderer()->rendererWidgetRepainted();
    // Navigation needs an object; in an empty scene the N key could not select it.
    addObject("o", {0});
    key(Qt::Key_N);
    emit mainRenderer()->rendererWidgetRepainted();
    // Two repaints were sent but one is logged, as the second came after N had switched away. The
    // release of N is missing too, since it went to the navigation tool.
    EXPECT_EQ(calls(fixture), QStringList({"selectTool", "repainted", "deselectTool"}));
    EXPECT_EQ(currentTool(), navigationTool());
    EXPECT_TRUE(button("Navigation Tool")->isChecked());
}

// A tool key's press is kept from the current tool even when its own tool is unavailable: C and S
// without an object leave only their releases in the log. Control+C is no tool key, so both its
// press and its release arrive.
TEST_F(ToolTest, ToolKeysSelectOnlyAvailableToolsAndOtherKeysGoToTheCurrentOne)
{
    startTools({"ValidTool"});
    button("Fixture Tool")->click();
    ToolInterface* fixture = currentTool();
    struct Case
    {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        // Once added, the object stays, so the rows without one have to come first. The rows also
        // build on each other: each starts with the tool the previous one left current.
        bool withObject;
        const char* currentButton;
    };
    // The colour picker and the selection tool need an object; with Control a letter is a
    // command, not a tool key.
    const Case cases[] = {
        {"C without an object", Qt::Key_C, Qt::NoModifier, false, "Fixture Tool"},
        {"S without an object", Qt::Key_S, Qt::NoModifier, false, "Fixture Tool"},
        {"Control+C", Qt::Key_C, Qt::ControlModifier, true, "Fixture Tool"},
        {"S", Qt::Key_S, Qt::NoModifier, true, "Selection Tool"},
        {"C", Qt::Key_C, Qt::NoModifier, true, "Color Picker Tool"},
        {"Shift+N", Qt::Key_N, Qt::ShiftModifier, true, "Navigation Tool"},
    };
    for (const Case& c : cases)
    {
        if (c.withObject && Scene::getInstance()->getNofObjects() == 0)
        {
            addObject("o", {0});
        }
        key(c.key, c.modifiers);
        EXPECT_EQ(currentTool()->getToolButton(), button(c.currentButton)) << c.name;
        EXPECT_TRUE(button(c.currentButton)->isChecked()) << c.name;
    }
    // Presses that switched nothing reached the fixture tool while it was current, and every
    // release did.
    EXPECT_EQ(calls(fixture),
              QStringList({"selectTool", "keyRelease C", "keyRelease S", "keyPress Ctrl+C",
                           "keyRelease Ctrl+C", "deselectTool"}));
}

// A disabled tool stays current: the log shows no deselectTool, and input reaches the tool again
// later without a second selectTool.
TEST_F(ToolTest, KeysAndMouseReachNoToolWhileTheCurrentToolIsDisabled)
{
    startTools({"ValidTool"});
    button("Fixture Tool")->click();
    ToolInterface* fixture = currentTool();
    fixture->setProperty("available", false);
    // Brings the button in line with the changed property.
    ToolManager::getInstance()->checkToolAvailability();
    ASSERT_FALSE(button("Fixture Tool")->isEnabled());
    // X selects no tool, so its absence from the log can only come from the disabled tool.
    key(Qt::Key_X);
    drag(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5), QPoint(9, 9));
    EXPECT_EQ(calls(fixture), QStringList({"selectTool"}));

    fixture->setProperty("available", true);
    ToolManager::getInstance()->checkToolAvailability();
    key(Qt::Key_X);
    drag(Qt::LeftButton, Qt::NoModifier, QPoint(5, 5), QPoint(9, 9));
    EXPECT_EQ(calls(fixture), QStringList({"selectTool", "keyPress X", "keyRelease X", "press",
                                           "move", "release"}));
}

TEST_F(ToolTest, ANonInteractiveMainRendererFallsBackToNavigation)
{
    startTools({"ValidTool"});
    addObject("o", {0});
    struct Case
    {
        const char* name;
        bool fixtureAvailable;
        const char* currentButton;
    };
    // Only a tool that cannot be used makes way.
    const Case cases[] = {{"available tool stays", true, "Fixture Tool"},
                          {"unavailable tool makes way", false, "Navigation Tool"}};
    for (const Case& c : cases)
    {
        // The previous round ended on "Slow"; each round has to start from the interactive
        // renderer.
        RendererManager::getInstance()->setMainRendererType("A");
        button("Fixture Tool")->click();
        currentTool()->setProperty("available", c.fixtureAvailable);
        RendererManager::getInstance()->setMainRendererType("Slow");
        ASSERT_FALSE(mainRenderer()->isInteractive());
        EXPECT_EQ(currentTool()->getToolButton(), button(c.currentButton)) << c.name;
        EXPECT_TRUE(button(c.currentButton)->isChecked()) << c.name;
    }
    // The colour picker needs an interactive renderer.
    EXPECT_FALSE(CoreTools::getInstance()->getColorPickerTool()->isAvailable());
    // The tool that stays is connected to the new renderer's repaints.
    RendererManager::getInstance()->setMainRendererType("A");
    button("Fixture Tool")->click();
    ToolInterface* fixture = currentTool();
    // The last round left the tool unavailable; without this it would make way for navigation
    // again.
    fixture->setProperty("available", true);
    RendererManager::getInstance()->setMainRendererType("Slow");
    emit mainRenderer()->rendererWidgetRepainted();
    // Drops what the earlier rounds logged by keeping the part from the last selectTool on. A
    // single "repainted" also shows that the new renderer is connected once, not twice.
    EXPECT_EQ(calls(fixture).mid(calls(fixture).lastIndexOf("selectTool")),
              QStringList({"selectTool", "repainted"}));
}

// The buttons themselves are never clicked; only a menu entry is triggered. Navigation is current
// at the start, so the selection tool comes first and both rows are real switches.
TEST_F(ToolTest, ChoosingFromAToolButtonsMenuAlsoSelectsTheTool)
{
    startTools({});
    addObject("o", {0});
    ToolManager::getInstance()->checkToolAvailability();
    struct Case
    {
        const char* button;
        // Zero-based position in the menu, so 1 is the second entry.
        int item;
    };
    // The lasso of the selection tool, then the object mode of the navigation tool.
    const Case cases[] = {{"Selection Tool", 1}, {"Navigation Tool", 1}};
    for (const Case& c : cases)
    {
        QToolButton* b = button(c.button);
        ASSERT_NE(b->menu(), nullptr) << c.button;
        b->menu()->actions().at(c.item)->trigger();
        EXPECT_EQ(currentTool()->getToolButton(), b) << c.button;
        EXPECT_TRUE(b->isChecked()) << c.button;
    }
}
