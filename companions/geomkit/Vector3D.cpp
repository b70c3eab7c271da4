/*
 * Implements the longer vector operations, including conversion to and from polar form, with zero
 * length handled explicitly.
 */
#include "Vector3D.h"

#include <cmath>

Vector3D& Vector3D::operator+=(const Vector3D& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

Vector3D& Vector3D::operator-=(const Vector3D& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

float Vector3D::getLength() const
{
    return std::sqrt(getSquaredLength());
}

void Vector3D::normalize()
{
    const float length = getLength();
    // Skipping zero length avoids 0 / 0, which would fill the vector with NaN.
    if (length != 0.0f)
    {
        x /= length;
        y /= length;
        z /= length;
    }
}

Vector3D Vector3D::normalized() const
{
    Vector3D result = *this;
    result.normalize();
    return result;
}

// Right-handed: x cross y gives z, and swapping the arguments flips the sign.
Vector3D Vector3D::crossProduct(const Vector3D& a, const Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3D Vector3D::cartesianToPolar(const Vector3D& v)
{
    const float length = v.getLength();
    if (length == 0.0f)
    {
        return {0.0f, 0.0f, 0.0f};
    }
    float cosine = v.z / length;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    return {length, std::acos(cosine), std::atan2(v.y, v.x)};
}

// Inverse of cartesianToPolar() up to rounding: (0, 3, 0) becomes (3, pi/2, pi/2) and comes back.
Vector3D Vector3D::polarToCartesian(const Vector3D& polar)
{
    const float length = polar.x;
    const float theta = polar.y;
    const float phi = polar.z;
    const float sinTheta = std::sin(theta);
    return {length * sinTheta * std::cos(phi), length * sinTheta * std::sin(phi),
            length * std::cos(theta)};
}
