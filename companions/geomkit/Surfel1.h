/*
 * Declares a round surfel that stores the lighting values for which SurfelCore returns constants
 * and ignores writes. Each getter and setter pair here replaces such a default with a real field.
 * Position, normal, radius, colours and flags stay in the base classes, and setters report each
 * change through noteValueChanged().
 */
#pragma once

#include <cstddef>

#include "BaseSurfel.h"
#include "geomkit_export.h"

// A round surfel with lighting coefficients, shininess and a texture coordinate.
class GEOMKIT_EXPORT Surfel1 : public BaseSurfel
{
public:
    // Hides the BaseSurfel constant of the same name; being static, it is chosen by the class
    // named in the code, not by the object's type.
    static const int PROPERTY_DESCRIPTOR;
    static const MyGeomkit::textureCoordinate defaultTextureCoordinate;

    float getAmbientCoefficient() const override { return ambientCoefficient; }
    float getDiffuseCoefficient() const override { return diffuseCoefficient; }
    float getSpecularCoefficient() const override { return specularCoefficient; }
    float getShininess() const override { return shininess; }
    MyGeomkit::textureCoordinate getTextureCoordinate() const override { return textureCoordinate; }
    // Declaring either copy() here hides both inherited ones, so both overloads are overridden
    // together.
    void copy(const SurfelInterface* source) override;
    SurfelInterface* copy() const override;
    // Stored without clamping, as are the other lighting values.
    void setAmbientCoefficient(const float value) override
    {
        ambientCoefficient = value;
        noteValueChanged();
    }
    void setDiffuseCoefficient(const float value) override
    {
        diffuseCoefficient = value;
        noteValueChanged();
    }
    void setSpecularCoefficient(const float value) override
    {
        specularCoefficient = value;
        noteValueChanged();
    }
    void setShininess(const float value) override
    {
        shininess = value;
        noteValueChanged();
    }
    void setTextureCoordinate(const MyGeomkit::textureCoordinate value) override
    {
        textureCoordinate = value;
        noteValueChanged();
    }

    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

protected:
    // Friendship is not inherited, so the declaration in BaseSurfel does not open this class's
    // protected members.
    friend class SurfelCollection;

    static Surfel1* create(const Vector3D position, const Vector3D normal, const float radius,
                           const QRgb diffuseColor, const QRgb specularColor, const int flags,
                           const float ambientCoefficient, const float diffuseCoefficient,
                           const float specularCoefficient, const float shininess,
                           const MyGeomkit::textureCoordinate textureCoordinate);

    Surfel1(const Vector3D& position, const Vector3D& normal, float radius, QRgb diffuseColor,
            QRgb specularColor, int flags, float ambientCoefficient, float diffuseCoefficient,
            float specularCoefficient, float shininess,
            const MyGeomkit::textureCoordinate& textureCoordinate)
        : BaseSurfel(position, normal, radius, diffuseColor, specularColor, flags),
          ambientCoefficient(ambientCoefficient), diffuseCoefficient(diffuseCoefficient),
          specularCoefficient(specularCoefficient), shininess(shininess),
          textureCoordinate(textureCoordinate)
    {
    }

    // A new field must also be added to the constructor, create() and both copy() methods, or
    // copies will lose it.
    float ambientCoefficient;
    float diffuseCoefficient;
    float specularCoefficient;
    float shininess;
    MyGeomkit::textureCoordinate textureCoordinate;
};
