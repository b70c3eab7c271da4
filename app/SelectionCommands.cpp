#include "SelectionCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "tools/SelectionTool.h"

namespace
{

QAction* addCommand(QMenu* menu, const QString& text, const QKeySequence& shortcut)
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString(text).remove('&'));
    action->setShortcut(shortcut);
    return action;
}

} // namespace

SelectionCommands::SelectionCommands(QMainWindow* window)
    : QObject(window), menu(new QMenu(QStringLiteral("&Select"), window))
{
    menu->setObjectName(QStringLiteral("Select"));
    connect(addCommand(menu, QStringLiteral("&All Visible"), QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, &SelectionCommands::handleSelectAllVisible);
    connect(addCommand(menu, QStringLiteral("&Active Object"), QKeySequence(Qt::ALT | Qt::Key_A)),
            &QAction::triggered, this, &SelectionCommands::handleSelectAllActiveObject);
    connect(
        addCommand(menu, QStringLiteral("&None"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)),
        &QAction::triggered, this, &SelectionCommands::handleSelectNone);
    connect(
        addCommand(menu, QStringLiteral("&Invert"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)),
        &QAction::triggered, this, &SelectionCommands::handleSelectInvert);

    // In no menu: the window carries it so that its shortcut works.
    const QString toggleText = QStringLiteral("Toggle Selection Visualization");
    QAction* toggle = new QAction(toggleText, window);
    toggle->setObjectName(toggleText);
    toggle->setToolTip(toggleText);
    toggle->setStatusTip(toggleText);
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    window->addAction(toggle);
    connect(toggle, &QAction::triggered, this,
            &SelectionCommands::handleToggleSelectionVisualization);
}

void SelectionCommands::setAvailable(bool available)
{
    menu->menuAction()->setEnabled(available);
    for (QAction* action : menu->actions())
    {
        action->setEnabled(available);
    }
}

void SelectionCommands::setSelectionTool(SelectionTool* selectionTool)
{
    if (tool != nullptr)
    {
        disconnect(tool, nullptr, this, nullptr);
    }
    tool = selectionTool;
    if (tool != nullptr)
    {
        connect(tool, &SelectionTool::selectionChanged, this,
                &SelectionCommands::handleSelectionChanged);
    }
}

void SelectionCommands::handleSelectAllVisible()
{
    if (tool != nullptr)
    {
        tool->selectAllVisible(true);
    }
}

void SelectionCommands::handleSelectAllActiveObject()
{
    if (tool != nullptr)
    {
        tool->selectAllActiveObject(true);
    }
}

void SelectionCommands::handleSelectNone()
{
    if (tool != nullptr)
    {
        tool->clearSelection(true, true);
    }
}

void SelectionCommands::handleSelectInvert()
{
    if (tool != nullptr)
    {
        tool->invertSelection(true);
    }
}

void SelectionCommands::handleSelectionChanged(SurfelInterface::Flag flag)
{
    if (flag == SurfelInterface::SELECTION_1 && tool != nullptr)
    {
        emit cutAndCopyAvailable(tool->getSelectionSize(SurfelInterface::SELECTION_1) > 0);
    }
}

void SelectionCommands::handleToggleSelectionVisualization()
{
    if (RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer())
    {
        renderer->toggleSelectionVisualization();
        renderer->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT,
                              true);
    }
}
