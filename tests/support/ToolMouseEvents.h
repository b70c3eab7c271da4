#pragma once

#include <QMouseEvent>

#include "plugins/ToolInterface.h"

// Hands a tool the mouse event the default mouse handler would, by the event's type.
inline void sendMouseEvent(ToolInterface& tool, QEvent::Type type, QPointF position,
                           Qt::MouseButton button, Qt::MouseButtons buttons,
                           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, position, position, button, buttons, modifiers);
    if (type == QEvent::MouseButtonPress)
    {
        tool.handleMousePressEvent(&event);
    }
    else if (type == QEvent::MouseButtonRelease)
    {
        tool.handleMouseReleaseEvent(&event);
    }
    else
    {
        tool.handleMouseMoveEvent(&event);
    }
}
