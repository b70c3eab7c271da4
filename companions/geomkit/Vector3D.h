#pragma once

#include <QMetaType>

#include "geomkit_export.h"

// A point or direction in 3D, single precision; the components are read and written directly.
class GEOMKIT_EXPORT Vector3D
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3D() = default;
    Vector3D(float x, float y, float z) : x(x), y(y), z(z) {}

    Vector3D operator+(const Vector3D& other) const
    {
        return {x + other.x, y + other.y, z + other.z};
    }
    Vector3D operator-(const Vector3D& other) const
    {
        return {x - other.x, y - other.y, z - other.z};
    }
    Vector3D operator-() const { return {-x, -y, -z}; }
    Vector3D operator*(float factor) const { return {x * factor, y * factor, z * factor}; }
    Vector3D operator/(float divisor) const { return {x / divisor, y / divisor, z / divisor}; }
    Vector3D& operator+=(const Vector3D& other);
    Vector3D& operator-=(const Vector3D& other);
    bool operator==(const Vector3D& other) const
    {
        return x == other.x && y == other.y && z == other.z;
    }
    bool operator!=(const Vector3D& other) const { return !(*this == other); }

    float getLength() const;
    float getSquaredLength() const { return x * x + y * y + z * z; }
    // Scales the vector to unit length; a zero vector stays zero.
    void normalize();
    Vector3D normalized() const;

    static float dotProduct(const Vector3D& a, const Vector3D& b)
    {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    static Vector3D crossProduct(const Vector3D& a, const Vector3D& b);

    // (length, polar angle from +z, azimuth in the xy plane from +x), angles in radians.
    static Vector3D cartesianToPolar(const Vector3D& v);
    static Vector3D polarToCartesian(const Vector3D& polar);
};

Q_DECLARE_METATYPE(Vector3D)
