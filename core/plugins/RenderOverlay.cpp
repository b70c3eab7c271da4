/*
 * Finds a widget's overlay by cross-cast; a null widget gives null.
 */
#include "RenderOverlay.h"

#include <QWidget>

RenderOverlay::~RenderOverlay() = default;

RenderOverlay* RenderOverlay::of(QWidget* widget)
{
    return dynamic_cast<RenderOverlay*>(widget);
}
