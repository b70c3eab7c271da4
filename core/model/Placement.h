#pragma once

#include "tessalycore_export.h"

// A rotation followed by a scale and a translation, kept as two 4x4 column-major matrices: the
// placement of an object in the scene, and of the scene before the camera.
class TESSALYCORE_EXPORT Placement
{
public:
    Placement();

    void setRotation(float angle, float x, float y, float z);
    // The new rotation applies after the old one.
    void rotate(float angle, float x, float y, float z);
    void setTranslation(float x, float y, float z);
    void translate(float dx, float dy, float dz);
    void setScale(float sx, float sy, float sz);
    // Multiplies the scale factors; the translation is not scaled.
    void scale(float sx, float sy, float sz);

    void getScaleMatrix(float* const matrix) const;
    void getTranslationMatrix(float* const matrix) const;
    // Scale-and-translation times rotation.
    void getTransformationMatrix(float* const matrix) const;

    // Scale factors on the diagonal (elements 0, 5, 10), translation in elements 12, 13, 14.
    float scaleTranslationMatrix[16];
    float rotationMatrix[16];
};
