#include "SplatPatch.h"

#include "PaintStyle.h"

#include <QPainter>
#include <QVector3D>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

struct Splat
{
    QVector3D centre;
    QVector3D normal;
    double radius;
};

// A sheet bent over like a page, so the disks visibly turn with the surface and catch the
// light differently.
float height(float u, float v)
{
    return -0.35f * u * u + 0.1f * v;
}

QVector3D surfaceNormal(float u, float v)
{
    const float step = 1e-3f;
    const float du = (height(u + step, v) - height(u - step, v)) / (2.0f * step);
    const float dv = (height(u, v + step) - height(u, v - step)) / (2.0f * step);
    return QVector3D(-du, -dv, 1.0f).normalized();
}

// Seen from above and to the front, turned a little so the sheet reads as 3D.
QVector3D toView(const QVector3D& p)
{
    const float tilt = 0.65f;
    const float turn = -0.35f;
    const QVector3D turned(p.x() * std::cos(turn) - p.y() * std::sin(turn),
                           p.x() * std::sin(turn) + p.y() * std::cos(turn), p.z());
    // The far edge (positive y) moves up the screen and away from the viewer.
    return QVector3D(turned.x(), turned.y() * std::cos(tilt) + turned.z() * std::sin(tilt),
                     -turned.y() * std::sin(tilt) + turned.z() * std::cos(tilt));
}

std::vector<Splat> sampleSheet(int rows, int columns, double overlap)
{
    std::vector<Splat> splats;
    const float spacing = 2.0f / float(std::max(rows, columns) - 1);
    for (int row = 0; row < rows; ++row)
    {
        for (int column = 0; column < columns; ++column)
        {
            // Every other row shifted by half a step, as scanned samples rarely lie on a grid.
            const float shift = (row % 2) ? 0.5f * spacing : 0.0f;
            const float u =
                (float(column) - 0.5f * float(columns - 1)) * spacing + shift - 0.25f * spacing;
            const float v = (float(row) - 0.5f * float(rows - 1)) * spacing;
            splats.push_back({toView(QVector3D(u, v, height(u, v))), toView(surfaceNormal(u, v)),
                              overlap * spacing});
        }
    }
    // Farther disks first; the view looks down negative z.
    std::sort(splats.begin(), splats.end(),
              [](const Splat& a, const Splat& b) { return a.centre.z() < b.centre.z(); });
    return splats;
}

} // namespace

void paintSplatPatch(QPainter& painter, const QRectF& target, const SplatPatchLook& look)
{
    const std::vector<Splat> splats = sampleSheet(look.rows, look.columns, look.overlap);

    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const Splat& splat : splats)
    {
        left = std::min(left, splat.centre.x() - splat.radius);
        right = std::max(right, splat.centre.x() + splat.radius);
        top = std::min(top, -splat.centre.y() - splat.radius);
        bottom = std::max(bottom, -splat.centre.y() + splat.radius);
    }
    const double scale = std::min((target.width() - look.outline) / (right - left),
                                  (target.height() - look.outline) / (bottom - top));
    const QPointF origin =
        target.center() - QPointF(0.5 * (left + right) * scale, 0.5 * (top + bottom) * scale);

    const QVector3D lightDirection = QVector3D(-0.5f, 0.6f, 0.65f).normalized();
    painter.save();
    painter.setPen(QPen(Palette::outline, look.outline));
    for (const Splat& splat : splats)
    {
        const double facing = std::abs(splat.normal.z());
        const double shade =
            std::clamp(double(QVector3D::dotProduct(splat.normal, lightDirection)), 0.0, 1.0);
        painter.setBrush(mix(look.shadow, look.light, shade * shade));
        painter.save();
        painter.translate(origin + QPointF(splat.centre.x(), -splat.centre.y()) * scale);
        // The disk shortens along the screen direction of its normal.
        painter.rotate(qRadiansToDegrees(std::atan2(-splat.normal.y(), splat.normal.x())));
        const double radius = splat.radius * scale;
        painter.drawEllipse(QPointF(0.0, 0.0), radius * std::max(facing, 0.2), radius);
        painter.restore();
    }
    painter.restore();
}
