/*
 * Gives the icon painters their shared pens, paths and colour arithmetic, plus the filter that
 * greys a finished picture. The drawing helpers set pen and brush on the caller's painter and
 * leave them changed, so a caller sets its own again before drawing directly.
 */
#include "PaintStyle.h"

#include <QPainter>
#include <QPolygonF>

QPen outlinePen(double width)
{
    return QPen(Palette::outline, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Multiplies into the painter's current transform, so it is called once, before anything is drawn:
// 64 pixels give a factor of 2, and a second call would make it 4.
void useIconGrid(QPainter& painter, const QSize& size)
{
    painter.scale(size.width() / 32.0, size.height() / 32.0);
}

QPainterPath rectPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void drawOutlined(QPainter& painter, const QPainterPath& path, const QColor& fill)
{
    painter.setPen(outlinePen());
    painter.setBrush(fill);
    painter.drawPath(path);
}

void drawRimmedStroke(QPainter& painter, const QPainterPath& path, const QColor& colour,
                      double width)
{
    painter.setBrush(Qt::NoBrush);
    // A width of 4 is laid down 7 wide first, leaving 1.5 of rim on each side.
    painter.setPen(outlinePen(width + 2.0 * outlineWidth));
    painter.drawPath(path);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QPainterPath polygonPath(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(corners)));
    path.closeSubpath();
    return path;
}

QColor mix(const QColor& from, const QColor& to, double amount)
{
    const double keep = 1.0 - amount;
    return QColor::fromRgbF(float(from.redF() * keep + to.redF() * amount),
                            float(from.greenF() * keep + to.greenF() * amount),
                            float(from.blueF() * keep + to.blueF() * amount),
                            float(from.alphaF() * keep + to.alphaF() * amount));
}

QImage disabledLook(const QImage& image)
{
    // Unpremultiplied, so grey and alpha can be changed independently.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
        {
            const QRgb pixel = line[x];
            // Lift the grey towards light so that the outline no longer dominates.
            const int grey = 110 + qGray(pixel) * 120 / 255;
            // Opaque black becomes grey 110 with alpha 140, opaque white grey 230.
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel) * 11 / 20);
        }
    }
    return result;
}
