#pragma once

#include <QPoint>

#include "MarkerInterface.h"

class QWidget;
class RenderOverlay;

// The look of a marker, drawn in XOR mode: on a render widget into its overlay, on any other
// widget into an overlay that the widget shows over its own painting.
namespace MarkerDrawing
{

// The outline of the 11×11 box around p (thin and then 5 pixels wide when selected, else only
// wide) and the id beside it, underlined when selected; other styles draw nothing.
void draw(QWidget* w, QPoint p, unsigned int id, bool selected, MarkerInterface::style s);

// The XOR layer of w: the render widget's own, or one made for w on first use.
TESSALYCORE_EXPORT RenderOverlay* getOverlay(QWidget* w);

} // namespace MarkerDrawing
