/*
 * The planar distance is summed here, (0, 0) to (3, 4) giving 25; the spatial one is left to
 * Vector3D.
 */
#include "MyMathTools.h"

float MyMathTools::squaredEuklideanDistance2D(const Vector2D& a, const Vector2D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

float MyMathTools::squaredEuklideanDistance3D(const Vector3D& a, const Vector3D& b)
{
    return (a - b).getSquaredLength();
}
