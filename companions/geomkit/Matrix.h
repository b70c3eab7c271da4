#pragma once

#include "Vector3D.h"
#include "geomkit_export.h"

// A 3x3 matrix stored row by row; its owner fills the elements directly.
class GEOMKIT_EXPORT Matrix
{
public:
    float elements[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    float& at(int row, int column) { return elements[row * 3 + column]; }
    float at(int row, int column) const { return elements[row * 3 + column]; }

    // The matrix times p taken as a column vector.
    Vector3D transformPoint(const Vector3D& p) const
    {
        return {elements[0] * p.x + elements[1] * p.y + elements[2] * p.z,
                elements[3] * p.x + elements[4] * p.y + elements[5] * p.z,
                elements[6] * p.x + elements[7] * p.y + elements[8] * p.z};
    }
};
