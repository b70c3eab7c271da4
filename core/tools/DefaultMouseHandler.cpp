#include "DefaultMouseHandler.h"

#include <QWheelEvent>

#include "ToolManager.h"
#include "model/EditTransaction.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/ToolInterface.h"
#include "services/ViewFraming.h"

namespace DefaultMouseHandler
{

namespace
{

// The current tool when it may be used now, else null.
ToolInterface* availableTool()
{
    ToolInterface* tool = ToolManager::getInstance()->getCurrentTool();
    return tool != nullptr && tool->isAvailable() ? tool : nullptr;
}

} // namespace

void handleMousePressEvent(QMouseEvent* event)
{
    if (ToolInterface* tool = availableTool())
    {
        tool->handleMousePressEvent(event);
    }
}

void handleMouseMoveEvent(QMouseEvent* event)
{
    if (ToolInterface* tool = availableTool())
    {
        tool->handleMouseMoveEvent(event);
    }
}

void handleMouseReleaseEvent(QMouseEvent* event)
{
    if (ToolInterface* tool = availableTool())
    {
        tool->handleMouseReleaseEvent(event);
    }
}

void handleMouseWheelEvent(QWheelEvent* event)
{
    event->accept();
    // One notch moves 120 units at the sample scene's size, in proportion for other sizes.
    const float d = static_cast<float>(event->angleDelta().y()) * ViewFraming::getNavigationUnit();
    Scene* scene = Scene::getInstance();
    if (event->modifiers() & Qt::ControlModifier)
    {
        // Without an active object there is nothing to move.
        if (Object* object = scene->getActiveObject())
        {
            // Each notch is one step of the history, or part of a drag's under way.
            EditTransaction transaction(QStringLiteral("Move Object"));
            transaction.aboutToMove(object);
            object->translate(0.0f, 0.0f, d, false);
        }
        return;
    }
    scene->translate(0.0f, 0.0f, d, true);
}

} // namespace DefaultMouseHandler
