#pragma once

#include "pnx_export.h"

namespace pnx
{

// A coordinate frame: which directions are right, up and back. Files and their readers may use
// different frames as long as each direction lies along an axis; a reader then gets every
// point, vector and matrix in its own frame.
class PNX_EXPORT Frame
{
public:
    // x right, y up, z back: the frame of a file or reader that sets none.
    Frame();

    void setRight(double x, double y, double z) { setAxis(0, x, y, z); }
    void setUp(double x, double y, double z) { setAxis(1, x, y, z); }
    void setBack(double x, double y, double z) { setAxis(2, x, y, z); }
    // Vector 0 right, 1 up, 2 back; three coordinates each.
    const double* getAxis(int which) const { return axes[which]; }
    // Each direction a unit axis (+-x, +-y, +-z), the three on different axes.
    bool isValid() const;

    void setAxis(int which, double x, double y, double z);

private:
    double axes[3][3];
};

// Takes coordinates from one valid frame to another.
class PNX_EXPORT FrameConversion
{
public:
    // No change.
    FrameConversion();
    FrameConversion(const Frame& from, const Frame& to);

    bool isIdentity() const { return identity; }
    void applyToVector(double* v) const
    {
        if (!identity)
        {
            convert(v);
        }
    }
    // A 4x4 matrix in column-major order that maps between spaces of the from frame becomes the
    // matrix that does the same between the spaces of the to frame.
    void applyToMatrix(float* matrix) const;

private:
    void convert(double* v) const;

    // Row-major 3x3.
    double c[3][3];
    bool identity = true;
};

} // namespace pnx
