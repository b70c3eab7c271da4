#pragma once

#include <QPoint>

#include "tessalycore_export.h"

class QWidget;

// A fitting constraint's end on one widget: a point of the bitmap view (2D) or a surfel seen in
// the render widget (3D). Markers are drawn in XOR mode, so drawing one twice erases it; an
// operation that changes a marker's look erases it first and draws it again afterwards.
class TESSALYCORE_EXPORT MarkerInterface
{
public:
    // Any int is a style; only these two have a look.
    enum style : int
    {
        SQUARE = 0,
        CIRCLE = 1
    };
    typedef style Style;

    // The squared pixel distance between p and the marker is less than 8.
    virtual bool isClicked(QPoint p, const QWidget* w) const = 0;
    virtual void setID(unsigned int id) = 0;
    virtual unsigned int getID() const = 0;
    // The marker's pixel position in w.
    virtual QPoint getPosition(const QWidget* w) const = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool isSelected() const = 0;
    virtual void setStyle(style s) = 0;
    virtual style getStyle() const = 0;
    // Draws the marker in XOR mode on w: a second call erases it.
    virtual void togglePainting(QWidget* w) = 0;
    // Erases the marker, moves it to p and draws it there; false when it is no longer valid
    // there (it then stays invisible).
    virtual bool moveTo(QPoint p, QWidget* w) = 0;
    virtual ~MarkerInterface();
};
