/*
 * Draws selection shapes as closed paths over a translucent fill, with light and dark outlines on
 * top. Each icon function first scales the painter to the 32-unit grid, builds its path and hands
 * it to one shared outline routine. Details such as the rope or the corner handles follow, so they
 * lie over the dashes.
 */
#include "SelectionIcons.h"

#include "PaintStyle.h"

#include <QPainter>

namespace
{

// A selection outline: a light line under dark dashes, readable on any background.
void drawMarquee(QPainter& painter, const QPainterPath& path)
{
    painter.setBrush(QColor(Palette::blueLight.red(), Palette::blueLight.green(),
                            Palette::blueLight.blue(), 150));
    // The fill belongs to this first pass only; the brush is cleared before the second, or the
    // translucent blue would be laid on twice and tint the light line.
    painter.setPen(QPen(Palette::paper, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setBrush(Qt::NoBrush);
    QPen dashes(Palette::outline, 2.2, Qt::CustomDashLine, Qt::FlatCap, Qt::RoundJoin);
    // Dash lengths count in pen widths: at 2.2 units they give about 3.1 drawn and 2.6 open, where
    // the light line shows through.
    dashes.setDashPattern({1.4, 1.2});
    painter.setPen(dashes);
    painter.drawPath(path);
}

} // namespace

void paintEllipseIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    QPainterPath path;
    path.addEllipse(QRectF(3, 7, 26, 18));
    drawMarquee(painter, path);
}

void paintLassoIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    QPainterPath loop;
    loop.moveTo(9, 20);
    loop.cubicTo(1, 16, 4, 4, 15, 4);
    loop.cubicTo(26, 4, 31, 11, 27, 17);
    // Ends exactly where the loop began, so the outline meets at the knot without closeSubpath.
    loop.cubicTo(24, 22, 15, 22, 9, 20);
    drawMarquee(painter, loop);
    // The rope hanging from the loop's knot.
    QPainterPath rope;
    rope.moveTo(9, 20);
    rope.cubicTo(6, 24, 12, 26, 8, 30);
    drawRimmedStroke(painter, rope, Palette::amber, 1.6);
    painter.setPen(outlinePen());
    painter.setBrush(Palette::amberDark);
    painter.drawEllipse(QPointF(9, 20), 2.0, 2.0);
}

void paintPolygonIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    const QPainterPath path = polygonPath({{4, 24}, {9, 5}, {19, 11}, {28, 4}, {27, 27}, {15, 20}});
    drawMarquee(painter, path);
    // The corners the user clicked.
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::paper);
    // Repeats the polygon's vertices from above; a corner moved in one list must move in the
    // other.
    for (const QPointF& corner : {QPointF(4, 24), QPointF(9, 5), QPointF(19, 11), QPointF(28, 4),
                                  QPointF(27, 27), QPointF(15, 20)})
    {
        painter.drawRect(QRectF(corner.x() - 1.6, corner.y() - 1.6, 3.2, 3.2));
    }
}

void paintRectangleIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawMarquee(painter, rectPath(QRectF(4, 6, 24, 20)));
}

void paintBrushIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // The band a round brush leaves when dragged, ending in the brush itself.
    QPainterPath band;
    band.moveTo(4, 24);
    band.cubicTo(8, 12, 16, 26, 22, 12);
    QPainterPathStroker stroker;
    stroker.setWidth(8.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath swept = stroker.createStroke(band);
    QPainterPath tip;
    tip.addEllipse(QPointF(22, 12), 7.5, 7.5);
    // Merged into one contour, otherwise dashes would also run inside the shape where the band
    // enters the disc.
    drawMarquee(painter, swept.united(tip).simplified());
    painter.setPen(QPen(Palette::blueDark, 1.2, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(22, 12), 4.5, 4.5);
}
