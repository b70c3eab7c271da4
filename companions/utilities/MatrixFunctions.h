#pragma once

#include "Vector3D.h"
#include "utilities_export.h"

// 4x4 matrices are 16 floats in column-major order (translation in elements 12, 13, 14);
// 3x3 matrices are 9 floats row by row. Results may be written over an argument.

UTILITIES_EXPORT void MtrUnity4x4f(float* matrix);
UTILITIES_EXPORT void MtrCopy4x4f(const float* source, float* destination);
UTILITIES_EXPORT void MtrTranspose4x4f(const float* matrix, float* result);
// result = a * b
UTILITIES_EXPORT void MtrMult4x4f(const float* a, const float* b, float* result);
// False when the matrix is singular; the result is then the identity.
UTILITIES_EXPORT bool MtrInverse4x4f(const float* matrix, float* result);
// A rotation by angle (radians) about the axis (x, y, z), which need not be of unit length;
// a zero axis gives the identity.
UTILITIES_EXPORT void MtrCreateRotation4x4fc(float angle, float x, float y, float z, float* result);
// result = matrix * vector, four components.
UTILITIES_EXPORT void MtrMultVector4f(const float* matrix, const float* vector, float* result);
// The upper 3x3 part times the vector; for rotations.
UTILITIES_EXPORT Vector3D MtrMultVector3D(const float* matrix, const Vector3D& vector);

UTILITIES_EXPORT void MtrCopy3x3f(const float* source, float* destination);
UTILITIES_EXPORT void MtrTranspose3x3f(const float* matrix, float* result);
UTILITIES_EXPORT bool MtrInverse3x3f(const float* matrix, float* result);
UTILITIES_EXPORT void MtrMultScal3x3f(const float* matrix, float scalar, float* result);
UTILITIES_EXPORT void MtrMult3x3fr(const float* a, const float* b, float* result);
