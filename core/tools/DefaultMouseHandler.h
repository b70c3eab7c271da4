#pragma once

#include "tessalycore_export.h"

class QMouseEvent;
class QWheelEvent;

// What a render widget does with its mouse events: press, move and release go to the tool
// manager's current tool while it is available; the wheel moves the scene, or with Control
// the active object, along the viewing axis.
namespace DefaultMouseHandler
{

TESSALYCORE_EXPORT void handleMousePressEvent(QMouseEvent* event);
TESSALYCORE_EXPORT void handleMouseMoveEvent(QMouseEvent* event);
TESSALYCORE_EXPORT void handleMouseReleaseEvent(QMouseEvent* event);
TESSALYCORE_EXPORT void handleMouseWheelEvent(QWheelEvent* event);

} // namespace DefaultMouseHandler
