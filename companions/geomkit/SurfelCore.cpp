#include "SurfelCore.h"

#include <cmath>

void SurfelCore::getTangentFrame(float length, Vector3D* u, Vector3D* v) const
{
    Vector3D n = normal.normalized();
    if (n.getSquaredLength() == 0.0f)
    {
        n = Vector3D(0.0f, 0.0f, 1.0f);
    }
    // Cross with the world axis least parallel to the normal, so the frame never degenerates.
    const Vector3D helper =
        std::fabs(n.x) < 0.9f ? Vector3D(1.0f, 0.0f, 0.0f) : Vector3D(0.0f, 1.0f, 0.0f);
    const Vector3D first = Vector3D::crossProduct(n, helper).normalized();
    const Vector3D second = Vector3D::crossProduct(n, first);
    *u = first * length;
    *v = second * length;
}
