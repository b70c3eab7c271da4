/*
 * Builds a placement from two matrices that are changed separately and multiplied only on request.
 * Scale and translation share one matrix because they occupy different elements, so each can be
 * set without disturbing the other.
 */
#include "Placement.h"

#include "MatrixFunctions.h"

Placement::Placement()
{
    // The setters write three elements each and rely on the rest being those of an identity
    // matrix.
    MtrUnity4x4f(scaleTranslationMatrix);
    MtrUnity4x4f(rotationMatrix);
}

void Placement::setRotation(float angle, float x, float y, float z)
{
    MtrCreateRotation4x4fc(angle, x, y, z, rotationMatrix);
}

void Placement::rotate(float angle, float x, float y, float z)
{
    float rotation[16];
    MtrCreateRotation4x4fc(angle, x, y, z, rotation);
    // The new rotation is the left factor, so it acts last. The result overwrites the right
    // operand, which MtrMult4x4f has to allow.
    MtrMult4x4f(rotation, rotationMatrix, rotationMatrix);
}

void Placement::setTranslation(float x, float y, float z)
{
    scaleTranslationMatrix[12] = x;
    scaleTranslationMatrix[13] = y;
    scaleTranslationMatrix[14] = z;
}

void Placement::translate(float dx, float dy, float dz)
{
    // The offset is added unscaled: with a scale of 2, a dx of 1 still moves by 1.
    scaleTranslationMatrix[12] += dx;
    scaleTranslationMatrix[13] += dy;
    scaleTranslationMatrix[14] += dz;
}

void Placement::setScale(float sx, float sy, float sz)
{
    scaleTranslationMatrix[0] = sx;
    scaleTranslationMatrix[5] = sy;
    scaleTranslationMatrix[10] = sz;
}

void Placement::scale(float sx, float sy, float sz)
{
    scaleTranslationMatrix[0] *= sx;
    scaleTranslationMatrix[5] *= sy;
    scaleTranslationMatrix[10] *= sz;
}

void Placement::getScaleMatrix(float* const matrix) const
{
    MtrUnity4x4f(matrix);
    matrix[0] = scaleTranslationMatrix[0];
    matrix[5] = scaleTranslationMatrix[5];
    matrix[10] = scaleTranslationMatrix[10];
}

void Placement::getTranslationMatrix(float* const matrix) const
{
    MtrUnity4x4f(matrix);
    matrix[12] = scaleTranslationMatrix[12];
    matrix[13] = scaleTranslationMatrix[13];
    matrix[14] = scaleTranslationMatrix[14];
}

void Placement::getTransformationMatrix(float* const matrix) const
{
    MtrMult4x4f(scaleTranslationMatrix, rotationMatrix, matrix);
}
