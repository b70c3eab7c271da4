/*
 * Drives the real main window with synthetic keys, mouse, wheel and button clicks, then checks the
 * current tool, the cursor, the settings page and the scene. Most tests first fill the plug-in
 * directories, then start the window with a two-object scene, and read the results back through
 * singletons: the tool manager, the renderer manager, the settings window and the scene.
 * Directories and tool modules are put in place before start-up, as the window is built on them.
 * The settings window borrows its pages, so several checks follow a page in and out of it. One
 * test needs no main window and drives the settings window alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include "CameraPositionMenu.h"
#include "NoToolConfigurationWidget.h"
#include "ToolSettingsWindow.h"
#include "WindowFixture.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/NavigationConfigurationWidget.h"
#include "tools/SelectionTool.h"
#include "tools/ToolManager.h"

namespace
{

// The main window on the real renderer, with a tool directory of its own (empty).
class ToolWindowTest : public WindowTest
{
protected:
    // Swaps the recording renderer, which the base fixture has just copied, for the splatter
    // module. The window is not started here, so a test can still add tool modules to the
    // directory before it calls startWindow() or startWithScene().
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(QFile::remove(renderers + "/RecordingRendererA.so"));
        ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, renderers + "/libSplatter.so"));
        Configuration::getInstance()->setToolDirectory(tools.path());
    }

    // Starts the window and loads a scene of two objects, "a" and "b". The window must come first,
    // because startWindow() sets the directory of the format plug-ins that writeScene() looks up.
    bool startWithScene()
    {
        if (!startWindow())
        {
            return false;
        }
        // writeScene() leaves the scene empty, so a count of 2 at the end can only come from the
        // load.
        const QString path = dataPath("scene.tly");
        writeScene(path, QStringLiteral("Tessaly Scene (*.tly)"), {"a", "b"});
        window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
        window->load(path);
        return Scene::getInstance()->getNofObjects() == 2;
    }

    // The renderer widget now on top of the window's central stack. It needs a started window, and
    // it changes during a drag, so it is asked for anew at each check.
    QWidget* shownRendererWidget() const
    {
        return qobject_cast<QStackedWidget*>(window->centralWidget())->currentWidget();
    }
    static QWidget* settingsShown() { return ToolSettingsWindow::getInstance()->currentWidget(); }
    // Finds a tool's button by its object name, and gives null when the tool bar has no such
    // button.
    static QToolButton* toolButton(const char* name)
    {
        return ToolManager::getInstance()->getToolBar()->findChild<QToolButton*>(name);
    }

    // A new directory for each test, removed with the fixture.
    QTemporaryDir tools;
};

// Compares all 16 matrix elements exactly, without a tolerance, so even the smallest turn counts
// as a change.
bool sameRotation(const float* a, const float* b)
{
    return std::equal(a, a + 16, b);
}

} // namespace

TEST_F(ToolWindowTest, TheToolBarSitsLeftAndTheNavigationToolIsCurrent)
{
    ASSERT_TRUE(startWindow());
    QToolBar* bar = ToolManager::getInstance()->getToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), window);
    EXPECT_EQ(window->toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_TRUE(toolButton("Navigation Tool")->isChecked());
    EXPECT_EQ(shownRendererWidget()->cursor().shape(), Qt::SizeAllCursor);
    // The settings of the current tool, at their size, once View > Tool Settings opens them.
    ASSERT_NE(qobject_cast<NavigationConfigurationWidget*>(settingsShown()), nullptr);
    EXPECT_EQ(ToolSettingsWindow::getInstance()->size(), QSize(240, 120));
    EXPECT_EQ(ToolSettingsWindow::getInstance()->windowTitle(), "Tool Settings");
    QAction* action = window->findChild<QAction*>("Tool Settings");
    ASSERT_NE(action, nullptr);
    // The window must start hidden: the action toggles it, so triggering it on an open window
    // would close it.
    EXPECT_FALSE(ToolSettingsWindow::getInstance()->isVisible());
    action->trigger();
    EXPECT_TRUE(ToolSettingsWindow::getInstance()->isVisible());
}

TEST_F(ToolWindowTest, ToolKeysTypedOverTheWindowSwitchToolCursorAndSettings)
{
    ASSERT_TRUE(startWithScene());
    QTest::keyClick(window, Qt::Key_C);
    EXPECT_TRUE(toolButton("Color Picker Tool")->isChecked());
    EXPECT_EQ(shownRendererWidget()->cursor().shape(), Qt::PointingHandCursor);
    // The cast gives null for a page of another class, so this also proves which page is shown.
    // The pointer is kept to follow the page after the next switch.
    NoToolConfigurationWidget* empty = qobject_cast<NoToolConfigurationWidget*>(settingsShown());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->windowTitle(), "No Settings Available");
    QLabel* label = empty->findChild<QLabel*>("TextLabel1");
    EXPECT_EQ(label->text(), "No settings available for this tool.");
    // The whole text fits, inside the page.
    EXPECT_GE(label->width(), label->sizeHint().width());
    // QRect::right() is left + width - 1: a label at x = 10 that is 230 wide ends at 239, inside a
    // page 240 wide.
    EXPECT_LE(label->geometry().right(), empty->width());
    EXPECT_EQ(ToolSettingsWindow::getInstance()->size(), QSize(240, 120));

    QTest::keyClick(window, Qt::Key_N);
    EXPECT_TRUE(toolButton("Navigation Tool")->isChecked());
    EXPECT_EQ(shownRendererWidget()->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_NE(qobject_cast<NavigationConfigurationWidget*>(settingsShown()), nullptr);
    // The empty page went back to the window, which still owns it.
    EXPECT_EQ(empty->parent(), nullptr);
}

TEST_F(ToolWindowTest, AMouseDragOnTheRenderWidgetTurnsTheSceneWithThePreviewRenderer)
{
    ASSERT_TRUE(startWithScene());
    window->show();
    // Mouse events sent to the native window are routed by position to the widget there, so the
    // window has to be on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    RendererManager* manager = RendererManager::getInstance();
    QWidget* mainWidget = manager->getMainRenderer()->getRendererWidget();
    ASSERT_EQ(shownRendererWidget(), mainWidget);
    Scene* scene = Scene::getInstance();
    float before[16];
    scene->getRotationMatrix(before);

    // Through the window, as the mouse's events come: the press shows the preview renderer's
    // widget in place of the one pressed, and the rest of the drag must reach it.
    QWindow* handle = window->windowHandle();
    // Both points are in window coordinates, as the events go to the native window. They are
    // worked out before the press, while the main renderer's widget is still the one shown.
    const QPoint from = mainWidget->mapTo(window, QPoint(100, 100));
    const QPoint to = from + QPoint(40, 10);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(shownRendererWidget(), manager->getPreviewRenderer()->getRendererWidget());
    EXPECT_EQ(shownRendererWidget()->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(handle, to);
    // Renders the frame left pending by the move at once, so that the matrix is not read before
    // the drag has taken effect.
    manager->renderPendingFrame();
    float during[16];
    scene->getRotationMatrix(during);
    EXPECT_FALSE(sameRotation(before, during));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, to);
    // The release has to undo the whole switch: the main widget is back, the preview renderer is
    // off and no widget keeps the mouse grabbed. A grab left behind would take the mouse events
    // meant for other widgets.
    EXPECT_EQ(shownRendererWidget(), mainWidget);
    EXPECT_FALSE(manager->isPreviewRendererEnabled());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The preview toggle shows the user's setting, not the drag's.
    EXPECT_FALSE(window->findChild<QAction*>("Enable Preview Renderer")->isChecked());

    // The wheel goes the same way.
    float translation[16];
    scene->getTranslationMatrix(translation);
    // In a column-major 4x4 matrix the translation is in elements 12 to 14, so element 14 is its z
    // part.
    const float z = translation[14];
    // An angle delta of 120 is one notch of a common wheel, as Qt counts in eighths of a degree
    // and a notch is 15 degrees. The event is sent straight to the widget and handled before
    // sendEvent() returns.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(mainWidget, &wheel);
    scene->getTranslationMatrix(translation);
    EXPECT_GT(translation[14], z);
}

// Every tool's page fits whole, tabs included, in whatever style; the tool-bar button opens and
// closes the window and stays in step when the window's own close button shuts it.
TEST_F(ToolWindowTest, EveryToolsSettingsShowWholeAndTheirButtonTogglesTheWindow)
{
    // The modules and the brush directory are in place before the window starts, so that their
    // tools are on the bar when the loop below goes through it.
    for (const char* module : {DAUB_MODULE, SIEVE_MODULE})
    {
        ASSERT_TRUE(QFile::copy(module, tools.path() + "/" + QFileInfo(module).fileName()));
    }
    Configuration::getInstance()->setBrushDirectory(TESSALY_BRUSH_DIR);
    ASSERT_TRUE(startWithScene());
    window->show();
    QAction* action = window->findChild<QAction*>("Tool Settings");
    ToolSettingsWindow* settings = ToolSettingsWindow::getInstance();
    ASSERT_TRUE(action->isCheckable());
    // Opened before the loop, so that each page is measured in a visible window.
    action->trigger();
    ASSERT_TRUE(settings->isVisible());
    EXPECT_TRUE(action->isChecked());

    // Counts the tab bars found, so that the test can't pass without having checked any tabs.
    int pagesWithTabs = 0;
    for (QToolButton* button :
         ToolManager::getInstance()->getToolBar()->findChildren<QToolButton*>())
    {
        // Clicking such a button would not make a tool current, and the page checked would be the
        // previous tool's.
        if (!button->isEnabled() || !button->isCheckable())
        {
            continue;
        }
        button->click();
        QWidget* page = settings->currentWidget();
        ASSERT_NE(page, nullptr) << button->objectName().toStdString();
        // Lets posted layout and resize events run, otherwise the sizes read next could still be
        // those of the previous page.
        QApplication::processEvents();
        const QSize needed = page->minimumSizeHint();
        EXPECT_GE(settings->width(), needed.width()) << button->objectName().toStdString();
        EXPECT_GE(settings->height(), needed.height()) << button->objectName().toStdString();
        for (QTabBar* tabs : page->findChildren<QTabBar*>())
        {
            ++pagesWithTabs;
            for (int i = 0; i < tabs->count(); ++i)
            {
                // A tab bar too narrow for its tabs scrolls them, which leaves the rectangles of
                // some outside its own.
                EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i)))
                    << button->objectName().toStdString() << " tab "
                    << tabs->tabText(i).toStdString();
            }
        }
    }
    EXPECT_GT(pagesWithTabs, 0);

    // The action closes the window, then opens it. After that the window is closed directly, and
    // the action must come unchecked by itself; if it stayed checked, the next trigger would only
    // uncheck it and not open the window.
    action->trigger();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(settings->isVisible());
    settings->close();
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(settings->isVisible());
}

TEST(ToolSettings, TheWindowTakesEachPagesSizeAndGivesThePageBack)
{
    // This page lives on the stack, so the settings window must have given it up before it is
    // destroyed. A parent would delete it a second time.
    QWidget large;
    large.resize(300, 200);
    auto empty = std::make_unique<NoToolConfigurationWidget>();
    ToolSettingsWindow* settings = ToolSettingsWindow::getInstance();
    // The cast gives both entries the type QWidget*, which the braced list needs to have a single
    // element type.
    for (QWidget* page : {&large, static_cast<QWidget*>(empty.get())})
    {
        settings->showToolWidget(page);
        EXPECT_EQ(settings->currentWidget(), page);
        // A count of 1 on the second round means that the first page was taken out, not left
        // underneath.
        EXPECT_EQ(settings->count(), 1);
        EXPECT_EQ(settings->size(), page->size());
        // Equal minimum and maximum sizes fix the window at the page's size. The second page is
        // smaller than the first, so the limits have to move down as well.
        EXPECT_EQ(settings->minimumSize(), page->size());
        EXPECT_EQ(settings->maximumSize(), page->size());
    }
    EXPECT_EQ(settings->size(), QSize(240, 120));
    EXPECT_EQ(large.parent(), nullptr);
    // A page deleted by its owner leaves the window.
    empty.reset();
    EXPECT_EQ(settings->count(), 0);
    // The instance is shared by the whole program, so it is removed here and later tests don't
    // inherit its state.
    ToolSettingsWindow::destroyInstance();
}

// Plain digits go to the current tool first: the selection tool keeps 1, 2 and 3 for its
// selections, the brush tool 2, 4, 6 and 8 for its direction; any other digit restores the
// camera position stored in its slot.
TEST_F(ToolWindowTest, DigitsTheToolDoesNotUseRestoreCameraPositions)
{
    ASSERT_TRUE(QFile::copy(DAUB_MODULE, tools.path() + "/" + QFileInfo(DAUB_MODULE).fileName()));
    Configuration::getInstance()->setBrushDirectory(TESSALY_BRUSH_DIR);
    ASSERT_TRUE(startWithScene());
    Scene* scene = Scene::getInstance();
    // Takes the camera position as raw bytes, so that two positions compare exactly and as a
    // whole. QByteArray copies the bytes, which matters because the local struct is gone on
    // return.
    const auto camera = [scene]
    {
        const MyGeomkit::cameraPosition position = scene->getCameraPosition();
        return QByteArray(reinterpret_cast<const char*>(&position), sizeof(position));
    };
    CameraPositionMenu* positions = window->findChild<CameraPositionMenu*>();
    ASSERT_NE(positions, nullptr);
    const QByteArray stored = camera();
    // Slots count from 0 and keys from 1: slots 1 and 3 belong to the keys 2 and 4. Key 3 stands
    // for slot 2, which stays empty.
    for (int slot : {1, 3})
    {
        positions->getStoreAction(slot)->trigger();
    }
    // Turns the scene so that the camera differs from the stored position; without this a restore
    // could not be told from a key that did nothing.
    const auto moveAway = [scene] { scene->rotate(0.3f, 0, 1, 0, true); };

    moveAway();
    QByteArray moved = camera();
    // Nothing stored in the third slot.
    QTest::keyClick(window, Qt::Key_3);
    EXPECT_EQ(camera(), moved);
    QTest::keyClick(window, Qt::Key_2);
    EXPECT_EQ(camera(), stored);

    moveAway();
    moved = camera();
    QTest::keyClick(window, Qt::Key_S);
    SelectionTool* selection = CoreTools::getInstance()->getSelectionTool();
    ASSERT_EQ(ToolManager::getInstance()->getCurrentTool(), selection);
    // Slot 1 holds a position, yet the tool takes the key: selection 2, at index 1, becomes active
    // and the camera stays where it was. Key 4 means nothing to this tool and goes on to the
    // camera.
    QTest::keyClick(window, Qt::Key_2);
    EXPECT_EQ(selection->getActiveSelectionIndex(), 1);
    EXPECT_EQ(camera(), moved);
    QTest::keyClick(window, Qt::Key_4);
    EXPECT_EQ(camera(), stored);

    moveAway();
    moved = camera();
    toolButton("Brush Tool")->click();
    // The brush tool comes from a module, so it is recognised by its button and not by its class.
    ASSERT_EQ(ToolManager::getInstance()->getCurrentTool()->getToolButton(),
              toolButton("Brush Tool"));
    QTest::keyClick(window, Qt::Key_4);
    EXPECT_EQ(camera(), moved);
    // The same key restores the camera once the navigation tool is current, which shows that it
    // was the brush tool that held it back, not an empty slot.
    QTest::keyClick(window, Qt::Key_N);
    QTest::keyClick(window, Qt::Key_4);
    EXPECT_EQ(camera(), stored);
}

// The window takes exactly the size of the settings shown, also when it shrinks.
