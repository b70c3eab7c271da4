#pragma once

#include <functional>

#include "tessalycore_export.h"

class QPainter;
class QWidget;

// Drawing over the picture of a render widget: the tools' cursors, outlines and rubber bands.
// A tool reaches it through the widget alone, so it needs no renderer's classes. Both layers
// are cleared when a new frame is shown, before the renderer announces the repaint, so tools
// draw them again from handleRendererWidgetRepainted().
class TESSALYCORE_EXPORT RenderOverlay
{
public:
    virtual ~RenderOverlay();

    // Paints into the XOR layer (QPainter::RasterOp_SourceXorDestination): drawing the same
    // figure twice erases it.
    virtual void drawXor(const std::function<void(QPainter*)>& draw) = 0;
    // Paints plainly over the picture; it stays until the next frame.
    virtual void drawOpaque(const std::function<void(QPainter*)>& draw) = 0;
    // Empties both layers.
    virtual void clearOverlay() = 0;

    // The overlay of a render widget, or null when the widget has none.
    static RenderOverlay* of(QWidget* widget);
};
