/*
 * Declares a surfel that adds a radius and a specular colour to the shared core and derives its
 * tangent axes instead of storing them. Setters store the value and then call noteValueChanged().
 */
#pragma once

#include <cstddef>

#include "SurfelCore.h"
#include "geomkit_export.h"

// A round surfel: position, normal, radius, diffuse and specular colour, flags.
class GEOMKIT_EXPORT BaseSurfel : public SurfelCore
{
public:
    static const int PROPERTY_DESCRIPTOR;

    Vector3D getTangentAxisU() const override;
    Vector3D getTangentAxisV() const override;
    float getRadius() const override { return radius; }
    QRgb getSpecularColor() const override { return specularColor; }
    void copy(const SurfelInterface* source) override;
    SurfelInterface* copy() const override;
    // The axes follow from normal and radius, so setting them has no effect.
    void setTangentAxisU(const Vector3D) override {}
    void setTangentAxisV(const Vector3D) override {}
    void setRadius(const float value) override
    {
        radius = value;
        noteValueChanged();
    }
    void setSpecularColor(const QRgb color) override
    {
        specularColor = color;
        noteValueChanged();
    }

    static void* operator new(std::size_t size);
    // The size received here must be that of the object's real class, because it decides between
    // pool and general heap.
    static void operator delete(void* pointer, std::size_t size);

protected:
    // Construction is protected; SurfelCollection gets in as a friend, while other code can
    // duplicate a surfel through copy().
    friend class SurfelCollection;

    static BaseSurfel* create(const Vector3D position, const Vector3D normal, const float radius,
                              const QRgb diffuseColor, const QRgb specularColor, const int flags);

    BaseSurfel(const Vector3D& position, const Vector3D& normal, float radius, QRgb diffuseColor,
               QRgb specularColor, int flags)
        : SurfelCore(position, normal, diffuseColor, flags), radius(radius),
          specularColor(specularColor)
    {
    }

    float radius;
    QRgb specularColor;
};
