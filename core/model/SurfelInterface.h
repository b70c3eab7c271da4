#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class SurfelCollection;
class SurfelInterface;

// What a surfel reaches of the collection that holds it: a count of changes to its surfels'
// values, and a log of the surfels the latest changes were made to. The setters of every surfel
// class bump the count, so that copies of the values (a renderer's) notice a change however it
// was made, and log the surfel, so that a copy can read just those again.
class SurfelValueChanges
{
public:
    quint64 getValueChanges() const { return valueChanges; }
    // The surfels whose values their setters changed after change number since, in the order of
    // the changes (a surfel comes once a change); false when the log no longer holds them all.
    bool getChangedSurfels(quint64 since, const SurfelInterface* const*& begin,
                           const SurfelInterface* const*& end) const
    {
        if (since < logStart || since > valueChanges)
        {
            return false;
        }
        begin = log.data() + (since - logStart);
        end = log.data() + log.size();
        return true;
    }

protected:
    // Values changed behind the setters: a change that the log cannot name.
    void forgetChangedSurfels()
    {
        ++valueChanges;
        startLog();
    }

private:
    friend class SurfelInterface;
    // The log is kept short; a copy further behind reads all values again.
    static constexpr std::size_t longestLog = 1u << 16;
    void noteValueChanged(const SurfelInterface* surfel)
    {
        ++valueChanges;
        if (log.size() < longestLog)
        {
            log.push_back(surfel);
        }
        else
        {
            startLog();
        }
    }
    void startLog()
    {
        log.clear();
        logStart = valueChanges;
    }

    quint64 valueChanges = 0;
    // The log holds the changes after number logStart, up to valueChanges.
    quint64 logStart = 0;
    std::vector<const SurfelInterface*> log;
};

// The abstract surfel. Every part of the program handles surfels through this class only; the
// concrete classes live in Geomkit. A surfel belongs to at most one collection, which chains
// it through the two links below and frees it with destroy().
class TESSALYCORE_EXPORT SurfelInterface
{
public:
    // One bit per surfel attribute. The values are stored in files and must not change.
    enum property
    {
        NO_PROPERTY = 0,
        POSITION = 1,
        NORMAL = 2,
        RADIUS = 4,
        DIFFUSE_COLOR = 8,
        SPECULAR_COLOR = 16,
        FLAGS = 32,
        AMBIENT_COEFFICIENT = 64,
        DIFFUSE_COEFFICIENT = 128,
        SPECULAR_COEFFICIENT = 256,
        SHININESS = 512,
        TEXTURE_COORDINATE = 1024,
        TANGENT_AXES = 2048,
        ALL_PROPERTIES = -1
    };
    typedef property Property;

    // A bit-wise OR of properties.
    typedef int PropertyDescriptor;

    // Bits of a surfel's flag word.
    enum flag
    {
        SELECTION_1 = 1,
        SELECTION_2 = 2,
        SELECTION_3 = 4,
        SELECTED = 8,
        MARKED = 16
    };
    typedef flag Flag;

    virtual Vector3D getPosition() const = 0;
    virtual Vector3D getNormal() const = 0;
    virtual Vector3D getTangentAxisU() const = 0;
    virtual Vector3D getTangentAxisV() const = 0;
    virtual float getRadius() const = 0;
    virtual QRgb getDiffuseColor() const = 0;
    virtual QRgb getSpecularColor() const = 0;
    virtual bool testFlag(int flag) const = 0;
    virtual bool isSelected() const = 0;
    virtual int getFlags() const = 0;
    virtual float getAmbientCoefficient() const = 0;
    virtual float getDiffuseCoefficient() const = 0;
    virtual float getSpecularCoefficient() const = 0;
    virtual float getShininess() const = 0;
    virtual MyGeomkit::textureCoordinate getTextureCoordinate() const = 0;
    // Takes over the attribute values of source that this class carries.
    virtual void copy(const SurfelInterface* source) = 0;
    // A new surfel of the same class and values; the caller owns it.
    virtual SurfelInterface* copy() const = 0;
    virtual void destroy() = 0;
    virtual void setPosition(const Vector3D position) = 0;
    virtual void setNormal(const Vector3D normal) = 0;
    virtual void setTangentAxisU(const Vector3D axis) = 0;
    virtual void setTangentAxisV(const Vector3D axis) = 0;
    virtual void setRadius(const float radius) = 0;
    virtual void setDiffuseColor(const QRgb color) = 0;
    virtual void setSpecularColor(const QRgb color) = 0;
    // Sets or clears all the given bits.
    virtual void setFlagOn(int flag, bool on) = 0;
    virtual void setFlags(int flags) = 0;
    virtual void setAmbientCoefficient(const float coefficient) = 0;
    virtual void setDiffuseCoefficient(const float coefficient) = 0;
    virtual void setSpecularCoefficient(const float coefficient) = 0;
    virtual void setShininess(const float shininess) = 0;
    virtual void setTextureCoordinate(const MyGeomkit::textureCoordinate coordinate) = 0;

    static QString getUserReadableProperty(int property);
    static property getSystemProperty(const QString& text);
    static QStringList getEditableProperties();
    static PropertyDescriptor getEditablePropertyDescriptor();
    static int getNumOfEditableProperties();
    static int getSelectionFlags();
    static int getNumOfSelections();
    static int getNumOfPropertyBrushComponents(int property);

protected:
    SurfelInterface() = default;
    // Every setter calls this after it changed a value.
    void noteValueChanged()
    {
        if (collection != nullptr)
        {
            collection->noteValueChanged(this);
        }
    }
    SurfelInterface(const SurfelInterface&) = delete;
    SurfelInterface& operator=(const SurfelInterface&) = delete;
    // Surfels are freed through destroy(), never deleted through this type.
    virtual ~SurfelInterface() = default;

private:
    // Chained and owned by one collection at a time; only the collection touches these. The
    // owner lets a collection refuse, in constant time, a surfel that is not its own.
    friend class SurfelCollection;
    SurfelInterface* previousSurfel = nullptr;
    SurfelInterface* nextSurfel = nullptr;
    SurfelValueChanges* collection = nullptr;
};
