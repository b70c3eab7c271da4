/*
 * Paints tool bar pictures from flat outlined shapes, layered back to front, so the order of the
 * calls decides what covers what. Each icon function begins by scaling the painter to the 32-unit
 * grid, and all coordinates after that are grid units. Pen and brush are shared state that the
 * drawing helpers overwrite and don't restore, which is why they are set again before each group
 * of direct drawEllipse or drawRoundedRect calls.
 */
#include "ToolBarIcons.h"

#include "PaintStyle.h"

#include <QPainter>
#include <QRadialGradient>

namespace
{

// Draws a thin line without the dark rim, for writing on paper. The painter keeps this pen
// afterwards, so outlined shapes drawn next need their own.
void drawRule(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& colour)
{
    painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(from, to);
}

} // namespace

void paintFileOpenIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawOutlined(
        painter,
        polygonPath({{2.5, 6.5}, {11, 6.5}, {13.5, 9}, {25.5, 9}, {25.5, 26.5}, {2.5, 26.5}}),
        Palette::amberDark);
    // The sheet goes between the folder's back and its front flap: it reaches down to 19.5, and
    // the flap, starting at 14, hides most of what lies below that.
    drawOutlined(painter, rectPath(QRectF(7.5, 3.5, 14, 16)), Palette::paper);
    for (double y : {7.5, 10.5, 13.5})
    {
        drawRule(painter, {10.5, y}, {18.5, y}, Palette::paperLine);
    }
    // The front flap swings towards the viewer, which is what makes the folder open.
    drawOutlined(painter, polygonPath({{8.5, 14}, {30.5, 14}, {25.5, 26.5}, {2.5, 26.5}}),
                 Palette::amber);
}

void paintFileSaveIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawOutlined(painter,
                 polygonPath({{4.5, 4.5}, {24, 4.5}, {27.5, 8}, {27.5, 27.5}, {4.5, 27.5}}),
                 Palette::blue);
    // The metal shutter starts at the body's top edge, 4.5, and the label below ends at its bottom
    // edge, 16.5 + 11 = 27.5, so their outlines coincide with the body's.
    drawOutlined(painter, rectPath(QRectF(10, 4.5, 12, 8.5)), Palette::steel);
    drawOutlined(painter, rectPath(QRectF(17, 6.5, 3, 4.5)), Palette::slate);
    drawOutlined(painter, rectPath(QRectF(8, 16.5, 16, 11)), Palette::paper);
    drawRule(painter, {10.5, 19.5}, {21.5, 19.5}, Palette::red);
    drawRule(painter, {10.5, 22.5}, {21.5, 22.5}, Palette::paperLine);
    drawRule(painter, {10.5, 25}, {18, 25}, Palette::paperLine);
}

void paintFitToViewIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A lit ball of splats, framed by the four corners of a view finder.
    QRadialGradient shade(QPointF(13, 12.5), 11);
    // The gradient's centre lies up and to the left of the ball's centre at (16, 16), which puts
    // the light on that side. Beyond its radius of 11 the last colour simply continues.
    shade.setColorAt(0.0, Palette::blueLight);
    shade.setColorAt(1.0, Palette::blue);
    painter.setPen(outlinePen());
    painter.setBrush(shade);
    painter.drawEllipse(QPointF(16, 16), 8.5, 8.5);
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::bluePale);
    for (const QPointF& centre : {QPointF(13, 13), QPointF(17.5, 12), QPointF(12.5, 17.5)})
    {
        painter.drawEllipse(centre, 1.8, 1.4);
    }
    const double in = 8.0;
    for (const QPointF& corner :
         {QPointF(3.5, 3.5), QPointF(28.5, 3.5), QPointF(28.5, 28.5), QPointF(3.5, 28.5)})
    {
        // Both arms point inwards, towards the middle at 16. The corner (3.5, 3.5) gets arms to
        // (11.5, 3.5) and (3.5, 11.5), the corner (28.5, 28.5) gets arms to (20.5, 28.5) and
        // (28.5, 20.5).
        const double dx = corner.x() < 16 ? in : -in;
        const double dy = corner.y() < 16 ? in : -in;
        QPainterPath bracket;
        bracket.moveTo(corner.x() + dx, corner.y());
        bracket.lineTo(corner);
        bracket.lineTo(corner.x(), corner.y() + dy);
        drawRimmedStroke(painter, bracket, Palette::amber, 2.5);
    }
}

void paintPreviewRendererIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawOutlined(painter, polygonPath({{13, 22}, {19, 22}, {21, 26.5}, {11, 26.5}}),
                 Palette::steel);
    drawOutlined(painter, rectPath(QRectF(8.5, 26, 15, 2.5), 1.0), Palette::steel);
    // Drawn after the stand, whose top at 22 disappears behind the casing's lower edge at 23, so
    // no gap shows between them.
    drawOutlined(painter, rectPath(QRectF(2.5, 4.5, 27, 18.5), 2.0), Palette::slate);
    drawOutlined(painter, rectPath(QRectF(5, 7, 22, 13.5)), Palette::blueLight);
    // Fewer, coarser splats on the screen: the preview trades detail for speed.
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::blue);
    for (const QPointF& centre : {QPointF(8.5, 17), QPointF(11, 12.5), QPointF(14, 17.5)})
    {
        painter.drawEllipse(centre, 2.6, 1.9);
    }
    // The bolt comes last because it crosses the screen, the casing and the stand.
    drawOutlined(
        painter,
        polygonPath({{21, 2}, {13.5, 15}, {18, 15}, {15, 29}, {25.5, 12.5}, {20.5, 12.5}, {25, 2}}),
        Palette::yellow);
}

void paintToolSettingsIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    struct Slider
    {
        double y;
        // Horizontal centre of the knob. It is 6 wide, so values from 7.5 to 24.5 keep it within
        // the track, which runs from 4.5 to 27.5.
        double knob;
        QColor colour;
    };
    const Slider sliders[] = {
        {7.5, 20.5, Palette::red}, {16, 10.5, Palette::amber}, {24.5, 17, Palette::blue}};
    for (const Slider& slider : sliders)
    {
        QPainterPath track;
        track.moveTo(4.5, slider.y);
        track.lineTo(27.5, slider.y);
        drawRimmedStroke(painter, track, Palette::steel, 2.0);
    }
    // A second pass, so that no track can be painted over a knob, even if the rows are moved
    // closer together.
    for (const Slider& slider : sliders)
    {
        drawOutlined(painter, rectPath(QRectF(slider.knob - 3, slider.y - 4.5, 6, 9), 1.5),
                     slider.colour);
    }
}

void paintWhatsThisIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    drawOutlined(
        painter,
        polygonPath(
            {{3.5, 3.5}, {3.5, 22}, {8, 18}, {11, 25}, {14, 23.5}, {11, 16.5}, {16.5, 16.5}}),
        Palette::paper);
    QPainterPath hook;
    // Moves to the arc's start first; arcTo alone would join it to the path's current position
    // with a straight line.
    hook.arcMoveTo(QRectF(18, 4, 10, 9.5), 160);
    // Angles count anticlockwise from three o'clock, so the negative sweep runs clockwise from the
    // upper left over the top. It ends at 160 - 250 = -90 degrees, the lowest point (23, 13.5),
    // from where the stem goes straight down.
    hook.arcTo(QRectF(18, 4, 10, 9.5), 160, -250);
    hook.quadTo(23, 15, 23, 18.5);
    drawRimmedStroke(painter, hook, Palette::blue, 3.0);
    painter.setPen(outlinePen());
    painter.setBrush(Palette::blue);
    painter.drawEllipse(QPointF(23, 24.5), 2.4, 2.4);
}

void paintColorChooserIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // An artist's palette in the lower right, its thumb hole towards the colour squares.
    QPainterPath palette;
    palette.addEllipse(QRectF(12.5, 13.5, 18, 16));
    QPainterPath hole;
    hole.addEllipse(QRectF(15.5, 21.5, 4.5, 4));
    // The hole is cut out of the path rather than painted over, so the background shows through it
    // and its edge gets the outline too.
    drawOutlined(painter, palette.subtracted(hole), Palette::cream);
    painter.setPen(outlinePen(1.0));
    const std::pair<QPointF, QColor> dabs[] = {{{22, 17}, Palette::red},
                                               {{27, 19.5}, Palette::yellow},
                                               {{27, 24.5}, Palette::blue},
                                               {{22.5, 26.5}, Palette::amberDark}};
    for (const auto& dab : dabs)
    {
        painter.setBrush(dab.second);
        painter.drawEllipse(dab.first, 2.0, 2.0);
    }
}

// The shift follows the scaling and so counts in grid units: 3.5 to the right is 3.5 pixels in a
// 32-pixel icon and 7 in a 64-pixel one. It moves all the shapes together.
void paintBrushChooserIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A round brush on a dab of paint; the button adds the arrow of its menu itself.
    painter.translate(3.5, 0.5);
    painter.setPen(outlinePen());
    painter.setBrush(Palette::blueLight);
    painter.drawEllipse(QPointF(10, 23), 7.5, 5.5);
    drawOutlined(painter, polygonPath({{17, 4.5}, {21, 2.5}, {24, 6.5}, {15.5, 17}, {13, 15}}),
                 Palette::amber);
    // Shares the edge (13, 15) to (15.5, 17) with the handle and (14.5, 18.5) to (11.5, 16.5) with
    // the tip; moving one of these points means changing both shapes.
    drawOutlined(painter, polygonPath({{13, 15}, {15.5, 17}, {14.5, 18.5}, {11.5, 16.5}}),
                 Palette::steel);
    QPainterPath tip;
    tip.moveTo(11.5, 16.5);
    tip.quadTo(8, 18.5, 7, 24);
    tip.quadTo(12.5, 23.5, 14.5, 18.5);
    tip.closeSubpath();
    drawOutlined(painter, tip, Palette::blue);
}

void paintBitmapManagerIcon(QPainter& painter, const QSize& size)
{
    useIconGrid(painter, size);
    // A soft alpha mask behind a picture: the two halves a brush is built from.
    QRadialGradient mask(QPointF(21, 11), 8.5);
    // The radius of 8.5 is half the square's side, so the fade reaches slate at the middle of each
    // edge and the corners stay plain slate.
    mask.setColorAt(0.0, Qt::white);
    mask.setColorAt(1.0, Palette::slate);
    painter.setPen(outlinePen());
    painter.setBrush(mask);
    painter.drawRoundedRect(QRectF(12.5, 2.5, 17, 17), 1.0, 1.0);
    drawOutlined(painter, rectPath(QRectF(2.5, 11.5, 18, 17), 1.0), Palette::bluePale);
    // drawOutlined has just left its thicker pen and pale brush behind, so both are replaced for
    // the sun.
    painter.setPen(outlinePen(1.0));
    painter.setBrush(Palette::yellow);
    painter.drawEllipse(QPointF(15.5, 16), 2.2, 2.2);
    // The hills keep one unit inside the frame at the left, right and bottom, and cover whatever
    // of the sun reaches below their slopes.
    drawOutlined(painter,
                 polygonPath({{3.5, 27.5}, {9, 19}, {12.5, 23.5}, {14.5, 21}, {19.5, 27.5}}),
                 Palette::blue);
}
