/*
 * Static helpers that measure distance without a square root; compare the results with squared
 * limits.
 */
#pragma once

#include "Vector2D.h"
#include "Vector3D.h"
#include "utilities_export.h"

class UTILITIES_EXPORT MyMathTools
{
public:
    static float squaredEuklideanDistance2D(const Vector2D& a, const Vector2D& b);
    static float squaredEuklideanDistance3D(const Vector3D& a, const Vector3D& b);
};
