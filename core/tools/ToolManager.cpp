/*
 * Builds the tool bar from the built-in tools and the plug-ins, and keeps one tool current. Each
 * tool has one id, shared by its button and its registry entry, so a click leads straight to the
 * tool. Clicks, letter keys and renderer changes all end in handleToolChanged, which hands over
 * from the old tool to the new one. initialize() must run before keys or clicks are handled, and
 * may run again to replace the whole set.
 */
#include "ToolManager.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include "ColorPickerTool.h"
#include "CoreTools.h"
#include "NavigationTool.h"
#include "SelectionTool.h"
#include "ToolDirWalk.h"
#include "ToolRegistry.h"
#include "ToolsLog.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"

ToolManager* ToolManager::instance = nullptr;

ToolManager* ToolManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ToolManager();
    }
    return instance;
}

// Harmless without an instance. A later getInstance() makes a new manager, which needs
// initialize() again.
void ToolManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

ToolManager::ToolManager()
{
    connect(Configuration::getInstance(), &Configuration::toolDirectoryChanged, this,
            &ToolManager::handleToolDirectoryChanged);
    connect(RendererManager::getInstance(), &RendererManager::mainRendererChanged, this,
            &ToolManager::handleMainRendererChanged);
    // Availability follows the scene, so a closed scene disables its tools at once.
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectAdded, this, &ToolManager::checkToolAvailability);
    connect(scene, &Scene::objectRemoved, this, &ToolManager::checkToolAvailability);
}

ToolManager::~ToolManager()
{
    delete toolBar.data();
    buttonGroup.reset();
    currentTool = nullptr;
    CoreTools* coreTools = CoreTools::getInstance();
    // CoreTools holds plain pointers to these two tools, so they are cleared before the registry
    // goes.
    coreTools->setColorPickerTool(nullptr);
    coreTools->setSelectionTool(nullptr);
    ToolRegistry::destroyInstance();
}

// The order counts: clearTools needs the bar, adding tools needs both bar and group, and
// availability is checked last so that it covers the plug-ins' buttons. Navigation is chosen
// before the plug-ins load, so there is a current tool even if their directory is missing.
void ToolManager::initialize(QString toolDirectory, QMainWindow* newWindow)
{
    prepareToolBar(newWindow);
    clearTools();

    buttonGroup = std::make_unique<QButtonGroup>();
    buttonGroup->setExclusive(true);
    connect(buttonGroup.get(), &QButtonGroup::idClicked, this, &ToolManager::handleToolChanged);

    addCoreTools();
    selectWithButton(navigationId);

    ToolBarUserData data;
    data.toolBar = toolBar;
    data.buttonGroup = buttonGroup.get();
    if (!ToolDirWalk(toolDirectory).execute(&data))
    {
        qCDebug(toolsLog, "ToolManager: initialize: WARNING: tool plugin directory not found, "
                          "ignoring plugin tools.");
    }
    checkToolAvailability();
}

void ToolManager::prepareToolBar(QMainWindow* newWindow)
{
    // The bar is kept when the same window comes back, as after a change of the tool directory. A
    // null window gets a bar that is not attached to anything.
    if (toolBar.isNull() || newWindow != window)
    {
        delete toolBar.data();
        toolBar = new QToolBar(QStringLiteral("Tools"), newWindow);
        toolBar->setObjectName(QStringLiteral("Tools"));
    }
    window = newWindow;
    if (window != nullptr)
    {
        window->addToolBar(Qt::LeftToolBarArea, toolBar);
    }
    toolBar->setPalette(QPalette(QColor(220, 205, 180)));
}

void ToolManager::clearTools()
{
    ToolRegistry* registry = ToolRegistry::getInstance();
    // Lets the tool finish what it was doing, such as a drag's history step.
    if (currentTool != nullptr)
    {
        currentTool->deselectTool();
        // Forgotten here so that the next handleToolChanged does not call deselectTool on a tool
        // that is gone.
        currentTool = nullptr;
    }
    toolBar->clear();
    // A plug-in's button may be of a class in its library: it goes before the library does.
    for (ToolInterface* tool : registry->getTools())
    {
        delete tool->getToolButton();
    }
    CoreTools* coreTools = CoreTools::getInstance();
    coreTools->setColorPickerTool(nullptr);
    coreTools->setSelectionTool(nullptr);
    registry->clear();
    colorPickerId = selectionId = navigationId = -1;
}

// Unlike a plug-in, a core tool must supply a button, since it goes straight into the group.
int ToolManager::addCoreTool(ToolInterface* tool)
{
    ToolRegistry* registry = ToolRegistry::getInstance();
    const int id = registry->getNextId();
    QToolButton* button = tool->addButtonToToolBar(toolBar);
    buttonGroup->addButton(button, id);
    ToolRegistry::Entry entry;
    entry.tool = tool;
    registry->registerTool(id, entry);
    return id;
}

// Tool is deduced from both arguments, so a setter for another tool type does not compile.
// CoreTools knows the tool before its button is made.
template <typename Tool>
int ToolManager::addCoreTool(Tool* tool, void (CoreTools::*remember)(Tool*))
{
    (CoreTools::getInstance()->*remember)(tool);
    return addCoreTool(tool);
}

// The order of these calls is the order of the buttons in the bar, with the plug-ins' buttons
// after them.
void ToolManager::addCoreTools()
{
    ColorPickerTool* colorPicker = new ColorPickerTool();
    colorPicker->setupColorChooserTool(CoreResourceTools::getInstance()->getColorChooserTool());
    colorPickerId = addCoreTool(colorPicker, &CoreTools::setColorPickerTool);
    selectionId = addCoreTool(new SelectionTool(), &CoreTools::setSelectionTool);
    navigationId = addCoreTool(new NavigationTool());
}

// An unknown id leaves the current tool in place. Choosing the current tool again still runs
// through deselectTool and selectTool.
void ToolManager::handleToolChanged(int id)
{
    ToolInterface* tool = ToolRegistry::getInstance()->getTool(id);
    if (tool == nullptr)
    {
        return;
    }
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    if (currentTool != nullptr)
    {
        currentTool->deselectTool();
        if (renderer != nullptr)
        {
            // Removes every connection from this renderer to the old tool, including any the tool
            // made itself, so it no longer reacts to repaints.
            disconnect(renderer, nullptr, currentTool, nullptr);
        }
    }
    currentTool = tool;
    currentTool->selectTool();
    // Without a renderer the connection is left to handleMainRendererChanged. The unique
    // connection keeps a repaint from reaching the tool twice when both make it.
    if (renderer != nullptr)
    {
        connect(renderer, &RendererInterface::rendererWidgetRepainted, currentTool,
                &ToolInterface::handleRendererWidgetRepainted, Qt::UniqueConnection);
    }
    emit toolChanged(currentTool);
}

void ToolManager::switchTo(int id)
{
    ToolInterface* tool = ToolRegistry::getInstance()->getTool(id);
    if (tool != nullptr && tool->isAvailable())
    {
        selectWithButton(id);
    }
}

// idClicked is emitted for a user's click but not for setChecked(), so the tool is changed by hand
// first and checking the button does not change it a second time.
void ToolManager::selectWithButton(int id)
{
    handleToolChanged(id);
    if (QAbstractButton* button = buttonGroup->button(id))
    {
        button->setChecked(true);
    }
}

bool ToolManager::isCurrentToolEnabled() const
{
    if (currentTool == nullptr)
    {
        return false;
    }
    // The button shows the state of the last availability check; a tool without one is asked
    // directly.
    const QToolButton* button = currentTool->getToolButton();
    return button != nullptr ? button->isEnabled() : currentTool->isAvailable();
}

// Only buttons are updated. A current tool that becomes unavailable stays current, but key events
// no longer reach it.
void ToolManager::checkToolAvailability()
{
    for (ToolInterface* tool : ToolRegistry::getInstance()->getTools())
    {
        if (QToolButton* button = tool->getToolButton())
        {
            button->setEnabled(tool->isAvailable());
        }
    }
}

void ToolManager::handleKeyPressEvent(QKeyEvent* event)
{
    // With Control, Alt or Meta a letter is a command or a tool's own key, not a tool switch.
    const bool plain =
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    const int key = event->key();
    // Shift is not excluded, so Shift+S switches as S does. The event is consumed even when the
    // tool is unavailable and no switch takes place.
    if (plain && (key == Qt::Key_C || key == Qt::Key_N || key == Qt::Key_S))
    {
        switchTo(key == Qt::Key_C ? colorPickerId : key == Qt::Key_N ? navigationId : selectionId);
        event->accept();
        return;
    }
    if (isCurrentToolEnabled())
    {
        currentTool->handleKeyPressEvent(event);
    }
}

// Releases are not filtered: after S has switched tools, the release of S goes to the new tool,
// which never saw the press.
void ToolManager::handleKeyReleaseEvent(QKeyEvent* event)
{
    if (isCurrentToolEnabled())
    {
        currentTool->handleKeyReleaseEvent(event);
    }
}

void ToolManager::handleMainRendererChanged()
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    if (renderer == nullptr || currentTool == nullptr)
    {
        return;
    }
    // Both conditions are needed: an available tool stays current under a renderer that is not
    // interactive. The early return is enough, as handleToolChanged has already connected the
    // navigation tool.
    if (!renderer->isInteractive() && !currentTool->isAvailable())
    {
        selectWithButton(navigationId);
        return;
    }
    connect(renderer, &RendererInterface::rendererWidgetRepainted, currentTool,
            &ToolInterface::handleRendererWidgetRepainted, Qt::UniqueConnection);
}

// Rebuilds every tool, the built-in ones included, so the current tool becomes navigation again.
void ToolManager::handleToolDirectoryChanged(const QString directory)
{
    initialize(directory, window);
}
