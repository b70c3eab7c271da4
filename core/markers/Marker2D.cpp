/*
 * Keeps a bitmap point as fractions of the widget's size and turns them into pixels whenever it is
 * drawn or tested, so it follows a resize.
 */
#include "Marker2D.h"

#include <QWidget>

#include "MarkerDrawing.h"
#include "MarkerUtils.h"

Marker2D::Marker2D(MyGeomkit::textureCoordinate position, bool selected, unsigned int id, style s)
    : x(position.u), y(position.v), id(id), selected(selected), markerStyle(s)
{
}

bool Marker2D::isClicked(QPoint p, const QWidget* w) const
{
    // An offset of (2, 1) gives 5 and hits; (2, 2) gives 8 and misses.
    return MarkerUtils::squaredDistance(p, getPosition(w)) < 8;
}

QPoint Marker2D::getPosition(const QWidget* w) const
{
    if (w == nullptr)
    {
        return QPoint();
    }
    return QPoint(static_cast<int>(w->width() * x + 0.5f),
                  static_cast<int>(w->height() * y + 0.5f));
}

void Marker2D::togglePainting(QWidget* w)
{
    if (w != nullptr)
    {
        MarkerDrawing::draw(w, getPosition(w), id, selected, markerStyle);
    }
}

bool Marker2D::moveTo(QPoint p, QWidget* w)
{
    if (w == nullptr || w->width() <= 0 || w->height() <= 0)
    {
        return false;
    }
    if (drawn)
    {
        // Erasing must come before x and y change, since XOR removes the marker only at the place
        // where it was drawn.
        togglePainting(w);
        drawn = false;
    }
    x = static_cast<float>(p.x()) / w->width();
    y = static_cast<float>(p.y()) / w->height();
    if (!w->rect().contains(p))
    {
        // The fractions already hold the outside point, and drawn stays false, so the next move
        // does not erase anything.
        return false;
    }
    togglePainting(w);
    drawn = true;
    return true;
}
