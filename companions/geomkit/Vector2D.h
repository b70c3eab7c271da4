/*
 * Provides a small 2D value type whose arithmetic returns new vectors and leaves the operands
 * unchanged.
 */
#pragma once

#include "geomkit_export.h"

// A point in the plane, usually in viewport pixels.
class GEOMKIT_EXPORT Vector2D
{
public:
    float x = 0.0f;
    float y = 0.0f;

    Vector2D() = default;
    Vector2D(float x, float y) : x(x), y(y) {}

    Vector2D operator+(const Vector2D& other) const { return {x + other.x, y + other.y}; }
    Vector2D operator-(const Vector2D& other) const { return {x - other.x, y - other.y}; }
    Vector2D operator*(float factor) const { return {x * factor, y * factor}; }
    // Compares exactly, with no tolerance; a NaN component makes a vector unequal even to itself.
    bool operator==(const Vector2D& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Vector2D& other) const { return !(*this == other); }
};
