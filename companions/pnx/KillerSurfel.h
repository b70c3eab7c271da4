#pragma once

#include "PnxTypes.h"
#include "pnx_export.h"

namespace pnx
{

// The current surfel record of a stream: every property a set can hold. A writer fills it and
// writes it; a reader reads a record into it and takes the values.
class PNX_EXPORT KillerSurfel
{
public:
    // What a property holds when neither the set nor a conversion gives a value.
    static const double defaultRadius;
    static const double defaultShininess;
    static const unsigned char defaultColor[4];
    static const unsigned char defaultAmbientCoefficient;
    static const unsigned char defaultDiffuseCoefficient;
    static const unsigned char defaultSpecularCoefficient;

    KillerSurfel();

    double position[3];
    double normal[3];
    double tangentAxisU[3];
    double tangentAxisV[3];
    double radius;
    double shininess;
    double textureU;
    double textureV;
    unsigned char diffuseColor[4]; // red, green, blue, alpha
    unsigned char specularColor[4];
    // 0 ... 255 for 0 ... 1.
    unsigned char ambientCoefficient;
    unsigned char diffuseCoefficient;
    unsigned char specularCoefficient;
    int flags;

    // The properties (Hint bits) its user deals in: those filled before a write, those wanted
    // from a read. All of them until set.
    void setPropertyHints(unsigned int hints);
    unsigned int getPropertyHints() const { return userHints; }

    // Brings the values from the properties of one side to those of the other: on a writer's
    // record from the user's properties to the set's, on a reader's from the set's to the
    // user's (the reader does that for every record it reads). A property the other side lacks
    // is derived where it can be - a radius from tangent axes, tangent axes from the normal and
    // the radius - and else takes its default.
    void applyConversions();

    // Every property at its default.
    void reset();

private:
    friend class InStream;
    friend class OutStream;

    // The properties of the set in work; written: whether the record goes into the file.
    void setStreamHints(unsigned int hints, bool written);

    unsigned int userHints = ALL_PROPERTIES;
    unsigned int streamHints = ALL_PROPERTIES;
    bool written = true;
};

} // namespace pnx
