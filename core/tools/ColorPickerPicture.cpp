/*
 * Paints the picture onto a transparent image: paint() sets twelve splats in a circle around the
 * centre, then lays the pipette over them. Both helpers move the painter's origin and restore it
 * before returning, so each shape is given in coordinates around its own centre.
 */
#include "ColorPickerPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ColorPickerPicture
{

namespace
{

// One surfel seen at an angle: an ellipse whose colour fades towards its rim.
void paintSplat(QPainter* painter, QPointF centre, qreal angle, QColor colour)
{
    painter->save();
    painter->translate(centre);
    painter->rotate(angle);
    // The gradient is a circle of radius 13, but the ellipse reaches only 8 up and down. The
    // colour fades out fully at the ends of the long axis and is cut at 8/13, about 0.62, on the
    // short one.
    QRadialGradient fade(QPointF(0, 0), 13);
    fade.setColorAt(0.0, colour.lighter(130));
    fade.setColorAt(0.7, colour);
    fade.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(fade);
    painter->drawEllipse(QRectF(-13, -8, 26, 16));
    painter->restore();
}

void paintPipette(QPainter* painter)
{
    painter->save();
    painter->translate(size / 2.0, size / 2.0);
    // Turns clockwise on screen, so the tip at (0, 24) lands about 17 left of and 17 below the
    // centre.
    painter->rotate(45);
    // Bulb, barrel and glass tip, drawn upright and turned onto the diagonal.
    painter->setPen(QPen(QColor(20, 20, 30), 1.5));
    painter->setBrush(QColor(200, 40, 50));
    painter->drawRoundedRect(QRectF(-6, -30, 12, 14), 5, 5);
    painter->setBrush(QColor(60, 60, 70));
    painter->drawRect(QRectF(-8, -17, 16, 4));
    painter->setBrush(QColor(220, 235, 245, 220));
    QPainterPath glass;
    glass.moveTo(-4, -13);
    glass.lineTo(4, -13);
    glass.lineTo(2, 18);
    glass.lineTo(0, 24);
    glass.lineTo(-2, 18);
    glass.closeSubpath();
    painter->drawPath(glass);
    // The picked drop.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 200, 40));
    painter->drawEllipse(QRectF(-2.5, 22, 5, 6));
    painter->restore();
}

} // namespace

QImage paint()
{
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int splats = 12;
    for (int i = 0; i < splats; ++i)
    {
        const qreal turn = 360.0 * i / splats;
        QTransform placing;
        placing.translate(size / 2.0, size / 2.0);
        placing.rotate(turn);
        // The map rotates first and then moves: splat 0 lands at (48, 14), splat 3 at (82, 48).
        // The extra 90 degrees point the long axis at the centre, and 34 + 13 = 47 stays inside
        // the half size of 48.
        paintSplat(&painter, placing.map(QPointF(0, -34)), turn + 90,
                   QColor::fromHsv(i * 360 / splats, 200, 240));
    }
    paintPipette(&painter);
    painter.end();
    return picture;
}

} // namespace ColorPickerPicture
