#include "EditIcons.h"

#include "PaintStyle.h"

#include <QPainter>

namespace
{

// An arrow that starts on the right, bends over the top and points down to the left: the step
// back. Redo draws it mirrored.
void paintTurningArrow(QPainter& painter, const QSize& size, bool mirrored)
{
    useIconGrid(painter, size);
    if (mirrored)
    {
        painter.translate(32, 0);
        painter.scale(-1, 1);
    }
    QPainterPath bend;
    bend.moveTo(25, 26.5);
    bend.cubicTo(28.5, 15, 23, 8.5, 15, 8.5);
    bend.lineTo(11.5, 8.5);
    drawRimmedStroke(painter, bend, Palette::blue, 4.0);
    drawOutlined(painter, polygonPath({{3, 8.5}, {12.5, 1.5}, {12.5, 15.5}}), Palette::blue);
    // The way already gone, as splats left behind.
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::amber);
    painter.drawEllipse(QPointF(9, 23.5), 3.2, 2.4);
    painter.setBrush(Palette::amber.lighter(120));
    painter.drawEllipse(QPointF(15.5, 25.5), 2.2, 1.7);
}

} // namespace

void paintUndoIcon(QPainter& painter, const QSize& size)
{
    paintTurningArrow(painter, size, false);
}

void paintRedoIcon(QPainter& painter, const QSize& size)
{
    paintTurningArrow(painter, size, true);
}
