#pragma once

#include "geomkit_export.h"
#include "model/SurfelInterface.h"

// The attributes every surfel class carries (position, normal, diffuse colour, flags), and the
// values a class reports for the lighting attributes it does not carry.
class GEOMKIT_EXPORT SurfelCore : public SurfelInterface
{
public:
    static constexpr QRgb defaultColor = 0xffccccccu;
    static constexpr float defaultAmbientCoefficient = 0.5f;
    static constexpr float defaultDiffuseCoefficient = 0.75f;
    static constexpr float defaultSpecularCoefficient = 0.25f;
    static constexpr float defaultShininess = 0.75f;

    Vector3D getPosition() const override { return position; }
    Vector3D getNormal() const override { return normal; }
    QRgb getDiffuseColor() const override { return diffuseColor; }
    bool testFlag(int flag) const override { return (flags & flag) != 0; }
    bool isSelected() const override
    {
        return (flags & (SELECTION_1 | SELECTION_2 | SELECTION_3)) != 0;
    }
    int getFlags() const override { return flags; }
    float getAmbientCoefficient() const override { return defaultAmbientCoefficient; }
    float getDiffuseCoefficient() const override { return defaultDiffuseCoefficient; }
    float getSpecularCoefficient() const override { return defaultSpecularCoefficient; }
    float getShininess() const override { return defaultShininess; }
    MyGeomkit::textureCoordinate getTextureCoordinate() const override { return {0.0f, 0.0f}; }
    // The virtual destructor hands the block back to the pool of the surfel's own class.
    void destroy() override { delete this; }

    void setPosition(const Vector3D value) override
    {
        position = value;
        noteValueChanged();
    }
    void setNormal(const Vector3D value) override
    {
        normal = value;
        noteValueChanged();
    }
    void setDiffuseColor(const QRgb color) override
    {
        diffuseColor = color;
        noteValueChanged();
    }
    void setFlagOn(int flag, bool on) override
    {
        flags = on ? (flags | flag) : (flags & ~flag);
        noteValueChanged();
    }
    void setFlags(int value) override
    {
        flags = value;
        noteValueChanged();
    }
    void setAmbientCoefficient(const float) override {}
    void setDiffuseCoefficient(const float) override {}
    void setSpecularCoefficient(const float) override {}
    void setShininess(const float) override {}
    void setTextureCoordinate(const MyGeomkit::textureCoordinate) override {}

protected:
    SurfelCore(const Vector3D& position, const Vector3D& normal, QRgb diffuseColor, int flags)
        : position(position), normal(normal), diffuseColor(diffuseColor), flags(flags)
    {
    }

    // Two axes perpendicular to the normal and to each other, of the given length.
    void getTangentFrame(float length, Vector3D* u, Vector3D* v) const;

    Vector3D position;
    Vector3D normal;
    QRgb diffuseColor;
    int flags;
};
