#pragma once

#include <QMetaType>

#include "Vector3D.h"

// Plain value types shared by the whole program.
namespace MyGeomkit
{

struct textureCoordinate
{
    float u;
    float v;
};

// A 4x4 matrix in column-major order; the translation is in elements 12, 13 and 14.
typedef float TransformationMatrix16f[16];

struct viewFrustum
{
    float fieldOfView; // vertical, in degrees
    float aspectRatio;
    float nearPlane;
    float farPlane;
};
typedef viewFrustum ViewFrustum;

// The camera: the scene is first rotated, then scaled and translated.
struct cameraPosition
{
    TransformationMatrix16f scaleTranslationMatrix;
    TransformationMatrix16f rotationMatrix;
};
typedef cameraPosition CameraPosition;

// One splat drawn whole into the frame buffer (see the frame buffer for the conventions).
struct splat
{
    float depth;    // camera depth of the centre, positive in front of the eye
    float conic[4]; // m00, m01, m10, m11 of the kernel exp(-q)
    int bounds[4];  // x0, y0, x1, y1 inclusive, splat-buffer rows counted from the bottom
};

} // namespace MyGeomkit

Q_DECLARE_METATYPE(MyGeomkit::viewFrustum)
Q_DECLARE_METATYPE(MyGeomkit::cameraPosition)
Q_DECLARE_METATYPE(MyGeomkit::textureCoordinate)
