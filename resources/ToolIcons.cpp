/*
 * Draws the tools' icons, the lamp cursor and the empty bitmap frame from plain vector shapes,
 * straight onto the caller's QPainter. The icons and the cursor begin with useIconGrid and work in
 * its 32 units from there on, while paintDefaultPixmap works in the units of the size it is given.
 * Shapes go down back to front, so the order of the calls decides what covers what. Nothing is
 * kept between calls, but pen, brush and transformation can stay changed on the painter when a
 * function returns.
 */
#include "ToolIcons.h"

#include "PaintStyle.h"

#include <QPainter>
#include <QtMath>

namespace
{

// A four-way arrow, as the toolkit's move cursor shows it, around (centre).
QPainterPath moveArrows(const QPointF& centre, double reach)
{
    const double head = 5.0;
    const double shaft = 1.8;
    // The arm pointing up, as y grows downwards; it is open between the shaft's two inner corners.
    // A quarter turn takes the first corner, (-1.8, -1.8), to (1.8, -1.8), where this arm ends, so
    // the next one joins on without a gap.
    const QPolygonF arm({{-shaft, -shaft},
                         {-shaft, -reach + head},
                         {-head, -reach + head},
                         {0, -reach},
                         {head, -reach + head},
                         {shaft, -reach + head},
                         {shaft, -shaft}});
    // The four arms one after the other, clockwise, make one closed outline.
    QPolygonF outline;
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        QTransform turn;
        // Points pass through the last added step first: the arm turns about the origin and only
        // then moves to the centre.
        turn.translate(centre.x(), centre.y());
        turn.rotate(90.0 * quarter);
        outline << turn.map(arm);
    }
    QPainterPath arrows;
    arrows.addPolygon(outline);
    arrows.closeSubpath();
    return arrows;
}

void drawRays(QPainter& painter, const QPointF& centre, double from, double to, int count,
              double width)
{
    for (int ray = 0; ray < count; ++ray)
    {
        // The 2.0 keeps the division in floating point. Ray 0 points right and the rest follow
        // clockwise, as y grows downwards: with a count of 8, ray 2 points straight down.
        const double angle = 2.0 * M_PI * ray / count;
        QPainterPath line;
        line.moveTo(centre + QPointF(std::cos(angle), std::sin(angle)) * from);
        line.lineTo(centre + QPointF(std::cos(angle), std::sin(angle)) * to);
        drawRimmedStroke(painter, line, Palette::yellow, width);
    }
}

} // namespace

void paintNavigationIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawOutlined(painter, moveArrows(QPointF(16, 16), 15.0), Palette::blue);
    // The whole scene moves: a ball in the middle of the arrows.
    painter.setPen(outlinePen());
    painter.setBrush(Palette::bluePale);
    painter.drawEllipse(QPointF(16, 16), 6.0, 6.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::blueLight, 1.2));
    painter.drawEllipse(QPointF(16, 16), 5.0, 2.0);
}

void paintBuilderIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // One object moves on its own: a block with the move arrows beside it.
    drawOutlined(painter, polygonPath({{13, 2.5}, {24, 8}, {13, 13.5}, {2, 8}}),
                 mix(Palette::amber, Palette::paper, 0.45));
    drawOutlined(painter, polygonPath({{2, 8}, {13, 13.5}, {13, 26}, {2, 20.5}}), Palette::amber);
    drawOutlined(painter, polygonPath({{13, 13.5}, {24, 8}, {24, 20.5}, {13, 26}}),
                 Palette::amberDark);
    // Read from the last step up: the arrows' centre goes to the origin, they shrink to 0.55 and
    // move to (23, 23). Their reach of 15 becomes 8.25, so the tips end at 31.25, just inside the
    // grid.
    QTransform shrink;
    shrink.translate(23, 23);
    shrink.scale(0.55, 0.55);
    shrink.translate(-16, -16);
    // A thinner outline, or the small arrows would be mostly line.
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::blueLight);
    // Mapping the path, not scaling the painter, keeps the pen at its full width.
    painter.drawPath(shrink.map(moveArrows(QPointF(16, 16), 15.0)));
}

void paintColorPickerToolIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A pipette lying from the top right to a drop at the bottom left.
    painter.translate(16, 16);
    // Local y now runs to the bottom left: the bulb's top at -17 lands near (28, 4) and the tip at
    // 13 near (6.8, 25.2), beside the drop.
    painter.rotate(45);
    drawOutlined(painter, rectPath(QRectF(-2.6, -8, 5.2, 15), 1.0), Palette::bluePale);
    drawOutlined(painter, polygonPath({{-2.6, 7}, {2.6, 7}, {0.8, 13}, {-0.8, 13}}),
                 Palette::bluePale);
    // The colour drawn up into the glass.
    drawOutlined(painter, rectPath(QRectF(-1.4, 0.5, 2.8, 6.5)), Palette::red);
    drawOutlined(painter, rectPath(QRectF(-4.5, -10.5, 9, 2.5), 1.0), Palette::steel);
    QPainterPath bulb;
    bulb.addRoundedRect(QRectF(-3.5, -17, 7, 7), 3.5, 3.5);
    drawOutlined(painter, bulb, Palette::slate);
    // This drops the grid's scale along with the turn, so the grid has to be set again before the
    // upright drop is drawn.
    painter.resetTransform();
    useIconGrid(painter, size);
    QPainterPath drop;
    drop.moveTo(5.5, 24);
    drop.cubicTo(3, 28, 3.5, 30, 5.5, 30);
    drop.cubicTo(7.5, 30, 8, 28, 5.5, 24);
    drawOutlined(painter, drop, Palette::red);
}

void paintDaubIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // The stroke first, so the brush lies on the paint it has just laid down.
    QPainterPath stroke;
    stroke.moveTo(3.5, 27);
    stroke.cubicTo(7, 22, 11, 29, 15, 23);
    drawRimmedStroke(painter, stroke, Palette::red, 3.2);
    painter.translate(16, 16);
    painter.rotate(45);
    drawOutlined(painter, rectPath(QRectF(-2.2, -18, 4.4, 15), 2.0), Palette::amberDark);
    drawOutlined(painter, rectPath(QRectF(-3.2, -4, 6.4, 6)), Palette::steel);
    QPainterPath bristles;
    bristles.moveTo(-3.2, 2);
    bristles.lineTo(3.2, 2);
    bristles.cubicTo(3.6, 6, 1.5, 9.5, 0, 11);
    bristles.cubicTo(-1.5, 9.5, -3.6, 6, -3.2, 2);
    drawOutlined(painter, bristles, Palette::cream);
    // Ends in the bristles' own point, (0, 11), and comes after them, so the paint covers just
    // their lower part.
    QPainterPath wetTip;
    wetTip.moveTo(-2.6, 6.5);
    wetTip.cubicTo(-1, 7.2, 1, 7.2, 2.6, 6.5);
    wetTip.cubicTo(2, 8.5, 1, 10, 0, 11);
    wetTip.cubicTo(-1, 10, -2, 8.5, -2.6, 6.5);
    drawOutlined(painter, wetTip, Palette::red);
}

void paintSieveIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A round sieve seen from above at a slant, with its handle to the right.
    drawOutlined(painter, rectPath(QRectF(22, 11.5, 9, 3.5), 1.7), Palette::amberDark);
    const QRectF rim(2, 5, 22, 16);
    QPainterPath bowl;
    // The bowl hangs from the rim's widest points, at half its height: 5 + 16 / 2 = 13. The rim
    // drawn later hides its straight upper edge.
    bowl.moveTo(2, 13);
    bowl.cubicTo(2, 24, 24, 24, 24, 13);
    bowl.closeSubpath();
    drawOutlined(painter, bowl, Palette::slate);
    QPainterPath mesh;
    mesh.addEllipse(rim.adjusted(2, 2, -2, -2));
    painter.setPen(outlinePen());
    painter.setBrush(Palette::steel);
    painter.drawEllipse(rim);
    painter.setBrush(Palette::cream);
    painter.drawPath(mesh);
    // The clip must end with the mesh, whose lowest point is y = 19; left in place it would cut
    // away the grains below.
    painter.save();
    painter.setClipPath(mesh);
    painter.setPen(QPen(Palette::slate, 0.9));
    for (double x = 4; x < 24; x += 2.5)
    {
        painter.drawLine(QPointF(x, 5), QPointF(x, 21));
    }
    for (double y = 6; y < 21; y += 2.5)
    {
        painter.drawLine(QPointF(2, y), QPointF(24, y));
    }
    painter.restore();
    // Only the fine grains come through.
    painter.setPen(outlinePen(1.0));
    const QColor grains[] = {Palette::red, Palette::blue, Palette::amber};
    const QPointF places[] = {{9, 25}, {14, 28.5}, {18, 25.5}};
    for (int grain = 0; grain < 3; ++grain)
    {
        painter.setBrush(grains[grain]);
        painter.drawEllipse(places[grain], 1.6, 1.6);
    }
}

void paintLampIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // Drawn first: of the seven rays, the third points at about 103 degrees, almost straight down,
    // and goes under the metal base.
    drawRays(painter, QPointF(16, 12), 11.0, 14.0, 7, 1.6);
    QPainterPath glass;
    glass.moveTo(12, 22);
    glass.cubicTo(11, 18, 7.5, 16, 7.5, 11.5);
    glass.cubicTo(7.5, 6.5, 11.5, 3, 16, 3);
    glass.cubicTo(20.5, 3, 24.5, 6.5, 24.5, 11.5);
    glass.cubicTo(24.5, 16, 21, 18, 20, 22);
    glass.closeSubpath();
    drawOutlined(painter, glass, Palette::yellow);
    // A highlight on the glass, where the light catches it.
    painter.setPen(QPen(Palette::paper, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from the right: this one goes
    // from 100 to 170 degrees, the upper left.
    painter.drawArc(QRectF(10.5, 6, 8, 8), 100 * 16, 70 * 16);
    drawOutlined(painter, rectPath(QRectF(11.5, 22, 9, 6), 1.0), Palette::steel);
    painter.setPen(QPen(Palette::slate, 1.0));
    painter.drawLine(QPointF(12, 24), QPointF(20, 24));
    painter.drawLine(QPointF(12, 26), QPointF(20, 26));
    drawOutlined(painter, rectPath(QRectF(14, 28, 4, 2.5), 1.0), Palette::slate);
}

void paintLampCursor(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    const QPointF centre(16, 16);
    drawRays(painter, centre, 8.5, 13.5, 8, 1.8);
    painter.setPen(outlinePen());
    painter.setBrush(Palette::yellow);
    painter.drawEllipse(centre, 6.0, 6.0);
    // A mark at the hot spot, so the user sees which pixel sets the light.
    painter.setBrush(Palette::outline);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 1.3, 1.3);
}

void paintUnfolderIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A bitmap, flat, checkered ...
    const QRectF tile(2, 14, 16, 16);
    drawOutlined(painter, rectPath(tile), Palette::paper);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::blue);
    for (int row = 0; row < 4; ++row)
    {
        // Odd rows start one column in: row 1 fills columns 1 and 3, at x = 6 and x = 14.
        for (int column = row % 2; column < 4; column += 2)
        {
            painter.drawRect(QRectF(tile.left() + 4 * column, tile.top() + 4 * row, 4, 4));
        }
    }
    // The squares have painted over the inner half of the frame's line, so it is drawn once more.
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(tile);
    // ... laid onto a curved patch of surface, its grid following the bulge.
    QPainterPath patch;
    patch.moveTo(14, 4);
    patch.cubicTo(19, 1, 25, 1, 30, 4);
    patch.cubicTo(31.5, 9, 31.5, 14, 30, 19);
    patch.cubicTo(25, 16, 19, 16, 14, 19);
    patch.cubicTo(15.5, 14, 15.5, 9, 14, 4);
    drawOutlined(painter, patch, Palette::amber);
    painter.save();
    painter.setClipPath(patch);
    painter.setPen(QPen(Palette::amberDark, 1.0));
    for (int line = 1; line < 4; ++line)
    {
        // Quarter steps; the sine is 0 at the edges and 1 in the middle. For t = 0.5 the line
        // across starts at (15.5, 11.5) with its handles 3 units higher, like the top edge.
        const double t = line / 4.0;
        QPainterPath across;
        across.moveTo(14 + 1.5 * std::sin(M_PI * t), 4 + 15 * t);
        across.cubicTo(19, 1 + 15 * t, 25, 1 + 15 * t, 30 + 1.5 * std::sin(M_PI * t), 4 + 15 * t);
        painter.drawPath(across);
        QPainterPath down;
        // Lifting both ends by up to 2.2 follows the arched edges: at t = 0.5 the line starts at y
        // = 1.8, where the top edge peaks at 1.75.
        down.moveTo(14 + 16 * t, 4 - 2.2 * std::sin(M_PI * t));
        down.lineTo(14 + 16 * t, 19 - 2.2 * std::sin(M_PI * t));
        painter.drawPath(down);
    }
    painter.restore();
    painter.setPen(outlinePen());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(patch);
    // The way from the bitmap to the surface.
    QPainterPath arrow;
    arrow.moveTo(6, 11);
    arrow.cubicTo(6, 6, 8, 4.5, 11, 4.5);
    drawRimmedStroke(painter, arrow, Palette::red, 2.2);
    drawOutlined(painter, polygonPath({{10, 1.5}, {14, 4.5}, {10, 7.5}}), Palette::red);
}

void paintDefaultPixmap(QPainter& painter, const QSize& size)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Palette::paper);
    painter.setPen(QPen(Palette::paperLine, 1.0));
    // Cells are square as both loops share this step: a width of 128 gives 16. The lower bound of
    // 8 also keeps the step above 0, with which the loops would never end.
    const int step = std::max(8, size.width() / 8);
    for (int x = step; x < size.width(); x += step)
    {
        painter.drawLine(x, 0, x, size.height());
    }
    for (int y = step; y < size.height(); y += step)
    {
        painter.drawLine(0, y, size.width(), y);
    }
    painter.setPen(QPen(Palette::slate, 2.0));
    painter.setBrush(Qt::NoBrush);
    // One unit in, so a pen 2 wide covers 0 to 2 and stays inside the picture.
    painter.drawRect(QRectF(1, 1, size.width() - 2, size.height() - 2));
    // No bitmap: a cross through the frame.
    painter.setPen(QPen(Palette::paperLine, 2.0));
    painter.drawLine(QPointF(1, 1), QPointF(size.width() - 1, size.height() - 1));
    painter.drawLine(QPointF(size.width() - 1, 1), QPointF(1, size.height() - 1));
}
