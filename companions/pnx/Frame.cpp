/*
 * Checks that three directions are signed coordinate axes and turns a pair of such frames into a
 * 3x3 matrix that rewrites coordinates of one in the other. A vector is multiplied by it once, a
 * 4x4 matrix on both sides. The conversion's constructor does not test its frames, so isValid has
 * to be asked first.
 */
#include "Frame.h"

namespace pnx
{

Frame::Frame()
{
    setAxis(0, 1.0, 0.0, 0.0);
    setAxis(1, 0.0, 1.0, 0.0);
    setAxis(2, 0.0, 0.0, 1.0);
}

void Frame::setAxis(int which, double x, double y, double z)
{
    axes[which][0] = x;
    axes[which][1] = y;
    axes[which][2] = z;
}

bool Frame::isValid() const
{
    bool used[3] = {false, false, false};
    for (const double* axis : axes)
    {
        int along = -1;
        for (int i = 0; i < 3; ++i)
        {
            // Exact comparison is meant: a direction that is merely close to an axis is refused,
            // and so is a NaN. Handedness is not looked at.
            if (axis[i] == 1.0 || axis[i] == -1.0)
            {
                if (along >= 0)
                {
                    return false;
                }
                along = i;
            }
            else if (axis[i] != 0.0)
            {
                return false;
            }
        }
        if (along < 0 || used[along])
        {
            return false;
        }
        used[along] = true;
    }
    return true;
}

FrameConversion::FrameConversion()
{
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
        {
            c[r][k] = r == k ? 1.0 : 0.0;
        }
    }
}

FrameConversion::FrameConversion(const Frame& from, const Frame& to)
{
    // A vector keeps how far it points right, up and back: C = sum over the directions d of
    // to_d * from_d^T, the frames being orthonormal.
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
        {
            double sum = 0.0;
            for (int d = 0; d < 3; ++d)
            {
                // From right x, up z, back -y to the default frame, (1, 2, 3) points 1 right, 3 up
                // and -2 back, and so becomes (1, 3, -2).
                sum += to.getAxis(d)[r] * from.getAxis(d)[k];
            }
            c[r][k] = sum;
            identity = identity && sum == (r == k ? 1.0 : 0.0);
        }
    }
}

void FrameConversion::convert(double* v) const
{
    // Copied first, because v is overwritten while later rows still need the old values.
    const double x = v[0];
    const double y = v[1];
    const double z = v[2];
    for (int r = 0; r < 3; ++r)
    {
        v[r] = c[r][0] * x + c[r][1] * y + c[r][2] * z;
    }
}

void FrameConversion::applyToMatrix(float* matrix) const
{
    if (identity)
    {
        return;
    }
    // M' = C4 M C4^T with C4 = diag(C, 1).
    double c4[4][4] = {};
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
        {
            c4[r][k] = c[r][k];
        }
    }
    c4[3][3] = 1.0;
    double left[4][4];
    for (int r = 0; r < 4; ++r)
    {
        for (int k = 0; k < 4; ++k)
        {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i)
            {
                // Row i, column k of a column-major matrix is element k * 4 + i.
                sum += c4[r][i] * matrix[k * 4 + i];
            }
            left[r][k] = sum;
        }
    }
    for (int r = 0; r < 4; ++r)
    {
        for (int k = 0; k < 4; ++k)
        {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i)
            {
                // Indexing c4[k][i] takes the transpose, which for orthonormal frames is the
                // inverse: it brings a vector back to the from frame before M acts on it.
                sum += left[r][i] * c4[k][i];
            }
            matrix[k * 4 + r] = static_cast<float>(sum);
        }
    }
}

} // namespace pnx
