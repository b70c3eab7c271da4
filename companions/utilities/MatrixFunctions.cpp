/*
 * Float matrix helpers on plain arrays of 16 or 9 elements that the caller provides. The 4x4
 * products, rotations and vector functions read matrices column by column, with the translation in
 * elements 12 to 14, whereas MtrMult3x3fr reads them row by row. Functions that need their inputs
 * after the first write build the result in a local array, so the result may be the same array as
 * an input. Both inverses hand back the identity along with false when there is no usable
 * determinant.
 */
#include "MatrixFunctions.h"

#include <cmath>
#include <cstring>

void MtrUnity4x4f(float* matrix)
{
    for (int i = 0; i < 16; ++i)
    {
        // The diagonal elements 0, 5, 10 and 15 are the multiples of 5, in either layout.
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

void MtrCopy4x4f(const float* source, float* destination)
{
    // memmove rather than memcpy, so source and destination may overlap or be the same.
    std::memmove(destination, source, 16 * sizeof(float));
}

void MtrTranspose4x4f(const float* matrix, float* result)
{
    // Writing straight into result would overwrite elements still to be read when it is the same
    // array as matrix.
    float t[16];
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            t[column * 4 + row] = matrix[row * 4 + column];
        }
    }
    MtrCopy4x4f(t, result);
}

// Gives a times b, so a vector multiplied by the result is transformed by b first and by a second.
void MtrMult4x4f(const float* a, const float* b, float* result)
{
    float t[16];
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                // Row of a times column of b: element (row, k) of a is at k * 4 + row.
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            t[column * 4 + row] = sum;
        }
    }
    MtrCopy4x4f(t, result);
}

// Fills inv with the transposed cofactors and divides them by the determinant. For a diagonal
// matrix 2, 2, 2, 1, inv[0] is 2 * 2 * 1 = 4 and the determinant 2 * 4 = 8, so result[0] becomes
// 0.5.
bool MtrInverse4x4f(const float* m, float* result)
{
    // Cofactor expansion in double precision; the layout does not matter, since the inverse of
    // the transpose is the transpose of the inverse.
    double inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Expands along the first four elements, reusing the cofactors that belong to them; the last
    // reads of m are here, so result may be m.
    const double determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero, an infinity or a NaN counts as singular; a tiny determinant passes and
    // gives very large elements.
    if (determinant == 0.0 || !std::isfinite(determinant))
    {
        MtrUnity4x4f(result);
        return false;
    }
    for (int i = 0; i < 16; ++i)
    {
        result[i] = static_cast<float>(inv[i] / determinant);
    }
    return true;
}

// Rotates by angle, in radians, about the axis (x, y, z), counterclockwise when the axis points at
// the viewer of a right-handed frame. A quarter turn about (0, 0, 1) has c = 0, s = 1 and t = 1,
// up to rounding, so result[1] is 1 and result[4] is -1: the x axis goes to the y axis.
void MtrCreateRotation4x4fc(float angle, float x, float y, float z, float* result)
{
    // Supplies the fourth row and column, which are not written below, and the whole answer for an
    // axis of length zero.
    MtrUnity4x4f(result);
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f)
    {
        return;
    }
    // The formula below holds for a unit axis only; any other length would add scaling to the
    // rotation.
    x /= length;
    y /= length;
    z /= length;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // Column-major: element (row r, column k) is result[k * 4 + r].
    result[0] = t * x * x + c;
    result[1] = t * x * y + s * z;
    result[2] = t * x * z - s * y;
    result[4] = t * x * y - s * z;
    result[5] = t * y * y + c;
    result[6] = t * y * z + s * x;
    result[8] = t * x * z + s * y;
    result[9] = t * y * z - s * x;
    result[10] = t * z * z + c;
}

void MtrMultVector4f(const float* matrix, const float* vector, float* result)
{
    // Each row needs all four components of vector, so they must stay intact until the loop ends
    // in case result is the same array.
    float t[4];
    for (int row = 0; row < 4; ++row)
    {
        t[row] = matrix[row] * vector[0] + matrix[4 + row] * vector[1] +
                 matrix[8 + row] * vector[2] + matrix[12 + row] * vector[3];
    }
    std::memmove(result, t, sizeof(t));
}

// Uses only the upper 3x3 part, so elements 12 to 14 do not move v: this suits directions, while a
// point needs MtrMultVector4f with a fourth component of 1.
Vector3D MtrMultVector3D(const float* matrix, const Vector3D& v)
{
    return {matrix[0] * v.x + matrix[4] * v.y + matrix[8] * v.z,
            matrix[1] * v.x + matrix[5] * v.y + matrix[9] * v.z,
            matrix[2] * v.x + matrix[6] * v.y + matrix[10] * v.z};
}

void MtrCopy3x3f(const float* source, float* destination)
{
    std::memmove(destination, source, 9 * sizeof(float));
}

// Swapping the indices gives the transpose whether the array is read by rows or by columns.
void MtrTranspose3x3f(const float* matrix, float* result)
{
    float t[9];
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            t[column * 3 + row] = matrix[row * 3 + column];
        }
    }
    MtrCopy3x3f(t, result);
}

// Works like the 4x4 inverse and fits either layout, as the inverse of a transpose is the
// transpose of the inverse.
bool MtrInverse3x3f(const float* m, float* result)
{
    // The cofactors of the first three elements serve twice: in the determinant and, transposed,
    // as elements 0, 3 and 6 of the inverse.
    const double c00 = m[4] * m[8] - m[5] * m[7];
    const double c01 = m[5] * m[6] - m[3] * m[8];
    const double c02 = m[3] * m[7] - m[4] * m[6];
    const double determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
    if (determinant == 0.0 || !std::isfinite(determinant))
    {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        MtrCopy3x3f(identity, result);
        return false;
    }
    const double d = 1.0 / determinant;
    float t[9];
    t[0] = static_cast<float>(c00 * d);
    t[1] = static_cast<float>((m[2] * m[7] - m[1] * m[8]) * d);
    t[2] = static_cast<float>((m[1] * m[5] - m[2] * m[4]) * d);
    t[3] = static_cast<float>(c01 * d);
    t[4] = static_cast<float>((m[0] * m[8] - m[2] * m[6]) * d);
    t[5] = static_cast<float>((m[2] * m[3] - m[0] * m[5]) * d);
    t[6] = static_cast<float>(c02 * d);
    t[7] = static_cast<float>((m[1] * m[6] - m[0] * m[7]) * d);
    t[8] = static_cast<float>((m[0] * m[4] - m[1] * m[3]) * d);
    MtrCopy3x3f(t, result);
    return true;
}

// Each element depends on itself alone, so result may be matrix without a local copy.
void MtrMultScal3x3f(const float* matrix, float scalar, float* result)
{
    for (int i = 0; i < 9; ++i)
    {
        result[i] = matrix[i] * scalar;
    }
}

// Reads its arrays row by row: element (row, column) is at row * 3 + column, and the result is a
// times b. For arrays stored by columns the same numbers are b times a, so the arguments have to
// be swapped there.
void MtrMult3x3fr(const float* a, const float* b, float* result)
{
    float t[9];
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            t[row * 3 + column] = a[row * 3] * b[column] + a[row * 3 + 1] * b[3 + column] +
                                  a[row * 3 + 2] * b[6 + column];
        }
    }
    MtrCopy3x3f(t, result);
}
