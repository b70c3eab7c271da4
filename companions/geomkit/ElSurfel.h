/*
 * Declares a surfel whose shape is held in two tangent axes, with the radius computed from them.
 * Attributes it does not store are answered with defaults, and their setters do nothing.
 */
#pragma once

#include <cstddef>

#include "SurfelCore.h"
#include "geomkit_export.h"

// An elliptical surfel: position, normal, two tangent axes, diffuse colour, flags.
class GEOMKIT_EXPORT ElSurfel : public SurfelCore
{
public:
    static const int PROPERTY_DESCRIPTOR;

    Vector3D getTangentAxisU() const override { return tangentAxisU; }
    Vector3D getTangentAxisV() const override { return tangentAxisV; }
    // The longer half axis: the disk of this radius covers the ellipse.
    float getRadius() const override;
    QRgb getSpecularColor() const override { return defaultColor; }
    void copy(const SurfelInterface* source) override;
    SurfelInterface* copy() const override;
    // The axis is stored as given: nothing here makes it perpendicular to the normal or to the
    // other axis.
    void setTangentAxisU(const Vector3D axis) override
    {
        tangentAxisU = axis;
        noteValueChanged();
    }
    void setTangentAxisV(const Vector3D axis) override
    {
        tangentAxisV = axis;
        noteValueChanged();
    }
    // One radius cannot define two axes, so the call is ignored and getRadius() keeps its value;
    // change the axes to resize the surfel.
    void setRadius(const float) override {}
    void setSpecularColor(const QRgb) override {}

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

protected:
    friend class SurfelCollection;

    static ElSurfel* create(const Vector3D position, const Vector3D normal,
                            const Vector3D tangentAxisU, const Vector3D tangentAxisV,
                            const QRgb diffuseColor, const int flags);

    ElSurfel(const Vector3D& position, const Vector3D& normal, const Vector3D& tangentAxisU,
             const Vector3D& tangentAxisV, QRgb diffuseColor, int flags)
        : SurfelCore(position, normal, diffuseColor, flags), tangentAxisU(tangentAxisU),
          tangentAxisV(tangentAxisV)
    {
    }

    // The lengths of these vectors are the half axes of the ellipse.
    Vector3D tangentAxisU;
    Vector3D tangentAxisV;
};
