#include "TrackBall.h"

#include <cmath>

#include "Vector3D.h"

namespace
{

// Inside the circle of radius 1/sqrt(2) the point lies on the unit sphere, outside on a
// hyperbolic sheet, so that drags beyond the sphere still turn smoothly.
Vector3D projectToSphere(float x, float y)
{
    const float squared = x * x + y * y;
    const float z = squared <= 0.5f ? std::sqrt(1.0f - squared) : 0.5f / std::sqrt(squared);
    return {x, -y, z};
}

} // namespace

bool TrackBall::calculateRotationMatrix(float x0, float y0, float x1, float y1, float* angle,
                                        float* axisX, float* axisY, float* axisZ)
{
    if (x0 == x1 && y0 == y1)
    {
        return false;
    }
    const Vector3D from = projectToSphere(x0, y0).normalized();
    const Vector3D to = projectToSphere(x1, y1).normalized();
    const Vector3D axis = Vector3D::crossProduct(from, to);
    const float length = axis.getLength();
    if (length < 1e-7f)
    {
        return false;
    }
    float cosine = Vector3D::dotProduct(from, to);
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    *angle = std::atan2(length, cosine) * 57.29577951f;
    *axisX = axis.x / length;
    *axisY = axis.y / length;
    *axisZ = axis.z / length;
    return true;
}
