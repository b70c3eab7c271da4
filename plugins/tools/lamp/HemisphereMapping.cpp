/*
 * Scales the mouse position to -1..1 on both axes, clamps it to the unit circle and takes z from
 * the unit sphere.
 */
#include "HemisphereMapping.h"

#include <cmath>

Vector3D hemisphereDirection(const QPointF& position, const QSize& viewPortSize)
{
    // An empty viewport has no hemisphere; the light then points into the scene.
    if (viewPortSize.width() <= 0 || viewPortSize.height() <= 0)
    {
        return Vector3D(0.0f, 0.0f, -1.0f);
    }
    float x = -(2.0f * float(position.x()) / float(viewPortSize.width()) - 1.0f);
    float y = 2.0f * float(position.y()) / float(viewPortSize.height()) - 1.0f;
    const float r = std::sqrt(x * x + y * y);
    if (r > 1.0f)
    {
        x /= r;
        y /= r;
    }
    // Rounding after the clamp can leave this slightly negative, and its square root would be NaN.
    const float rest = 1.0f - x * x - y * y;
    const float z = rest > 0.0f ? -std::sqrt(rest) : 0.0f;
    return Vector3D(x, y, z).normalized();
}
