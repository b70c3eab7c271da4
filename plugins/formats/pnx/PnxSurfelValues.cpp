/*
 * Converts surfels between the program's classes and the pnx library's records, one surfel at a
 * time. A single table pairs property bits with hint bits and serves both directions of that
 * translation. On writing, fillRecord copies the properties the descriptor names into a record; on
 * reading, addSurfel turns a whole record into a new surfel. Both go through the same small
 * helpers for vectors, colours and coefficients, so a change to one direction needs its
 * counterpart changed too. The only shared data are constant tables.
 */
#include "PnxSurfelValues.h"

#include <cmath>

#include "KillerSurfel.h"
#include "PnxTypes.h"
#include "model/SurfelCollection.h"

namespace PnxSurfelValues
{

namespace
{

struct HintOfProperty
{
    int property;
    unsigned int hint;
};

// A property without a row here is dropped silently in both directions. A new one also needs its
// branch in fillRecord and its argument in addSurfel.
const HintOfProperty hintsOfProperties[] = {
    {SurfelInterface::POSITION, pnx::POSITION},
    {SurfelInterface::NORMAL, pnx::NORMAL},
    {SurfelInterface::RADIUS, pnx::RADIUS},
    {SurfelInterface::DIFFUSE_COLOR, pnx::DIFFUSE_COLOR},
    {SurfelInterface::SPECULAR_COLOR, pnx::SPECULAR_COLOR},
    {SurfelInterface::FLAGS, pnx::FLAGS},
    {SurfelInterface::AMBIENT_COEFFICIENT, pnx::AMBIENT_COEFFICIENT},
    {SurfelInterface::DIFFUSE_COEFFICIENT, pnx::DIFFUSE_COEFFICIENT},
    {SurfelInterface::SPECULAR_COEFFICIENT, pnx::SPECULAR_COEFFICIENT},
    {SurfelInterface::SHININESS, pnx::SHININESS},
    {SurfelInterface::TEXTURE_COORDINATE, pnx::TEXTURE_COORDINATE},
    {SurfelInterface::TANGENT_AXES, pnx::TANGENT_AXES},
};

void toDoubles(const Vector3D& v, double* d)
{
    d[0] = v.x;
    d[1] = v.y;
    d[2] = v.z;
}

// Narrows to float: a value that began as a float returns unchanged, while a finer double is
// rounded.
Vector3D toVector(const double* d)
{
    return Vector3D(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
}

// byte / 255 for every byte: read for three coefficients of every surfel, a table spares the
// divisions.
struct CoefficientTable
{
    float values[256];
};

constexpr CoefficientTable makeCoefficientTable()
{
    // The braces zero the array; before C++20 a constexpr function may not hold an uninitialised
    // local.
    CoefficientTable table{};
    for (int i = 0; i < 256; ++i)
    {
        table.values[i] = static_cast<float>(i) / 255.0f;
    }
    return table;
}

// Computed at compile time, so it is ready before any static initialiser runs.
constexpr CoefficientTable coefficients = makeCoefficientTable();

} // namespace

unsigned int toHints(SurfelInterface::PropertyDescriptor descriptor)
{
    unsigned int hints = 0;
    for (const HintOfProperty& entry : hintsOfProperties)
    {
        if ((descriptor & entry.property) != 0)
        {
            hints |= entry.hint;
        }
    }
    return hints;
}

SurfelInterface::PropertyDescriptor toDescriptor(unsigned int hints)
{
    SurfelInterface::PropertyDescriptor descriptor = 0;
    for (const HintOfProperty& entry : hintsOfProperties)
    {
        // Hint bits that match no row are ignored, so hints may carry storage options as well.
        if ((hints & entry.hint) != 0)
        {
            descriptor |= entry.property;
        }
    }
    return descriptor;
}

unsigned char toCoefficientByte(float coefficient)
{
    // Also catches NaN, which compares false.
    if (!(coefficient > 0.0f))
    {
        return 0;
    }
    // Must come before the cast: converting a float beyond the byte's range, infinity included, is
    // undefined.
    if (coefficient >= 1.0f)
    {
        return 255;
    }
    // Adding a half before floor rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, which
    // reads back as 128 / 255, about 0.502. Inputs just below 1 still end at 255 at most.
    return static_cast<unsigned char>(std::floor(coefficient * 255.0f + 0.5f));
}

float fromCoefficientByte(unsigned char byte)
{
    // Needs no range check, since a byte cannot exceed the table's last index, 255.
    return coefficients.values[byte];
}

// Writes four bytes in the order red, green, blue, alpha, whatever the byte order of the machine,
// because the channels are taken out of the packed value one by one.
void toColorBytes(QRgb color, unsigned char* rgba)
{
    rgba[0] = static_cast<unsigned char>(qRed(color));
    rgba[1] = static_cast<unsigned char>(qGreen(color));
    rgba[2] = static_cast<unsigned char>(qBlue(color));
    rgba[3] = static_cast<unsigned char>(qAlpha(color));
}

QRgb fromColorBytes(const unsigned char* rgba)
{
    return qRgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// Fields of properties outside the descriptor are left untouched, so a record reused for several
// surfels keeps their earlier contents.
void fillRecord(const SurfelInterface* surfel, SurfelInterface::PropertyDescriptor descriptor,
                pnx::KillerSurfel& record)
{
    if ((descriptor & SurfelInterface::POSITION) != 0)
    {
        toDoubles(surfel->getPosition(), record.position);
    }
    if ((descriptor & SurfelInterface::NORMAL) != 0)
    {
        toDoubles(surfel->getNormal(), record.normal);
    }
    // One bit covers both axes, so they are stored together or not at all.
    if ((descriptor & SurfelInterface::TANGENT_AXES) != 0)
    {
        toDoubles(surfel->getTangentAxisU(), record.tangentAxisU);
        toDoubles(surfel->getTangentAxisV(), record.tangentAxisV);
    }
    if ((descriptor & SurfelInterface::RADIUS) != 0)
    {
        record.radius = surfel->getRadius();
    }
    if ((descriptor & SurfelInterface::DIFFUSE_COLOR) != 0)
    {
        toColorBytes(surfel->getDiffuseColor(), record.diffuseColor);
    }
    if ((descriptor & SurfelInterface::SPECULAR_COLOR) != 0)
    {
        toColorBytes(surfel->getSpecularColor(), record.specularColor);
    }
    if ((descriptor & SurfelInterface::FLAGS) != 0)
    {
        record.flags = surfel->getFlags();
    }
    if ((descriptor & SurfelInterface::AMBIENT_COEFFICIENT) != 0)
    {
        record.ambientCoefficient = toCoefficientByte(surfel->getAmbientCoefficient());
    }
    if ((descriptor & SurfelInterface::DIFFUSE_COEFFICIENT) != 0)
    {
        record.diffuseCoefficient = toCoefficientByte(surfel->getDiffuseCoefficient());
    }
    if ((descriptor & SurfelInterface::SPECULAR_COEFFICIENT) != 0)
    {
        record.specularCoefficient = toCoefficientByte(surfel->getSpecularCoefficient());
    }
    // Shininess is passed on as it is, without the clamping to 0 ... 1 and the byte rounding that
    // the coefficients get.
    if ((descriptor & SurfelInterface::SHININESS) != 0)
    {
        record.shininess = surfel->getShininess();
    }
    if ((descriptor & SurfelInterface::TEXTURE_COORDINATE) != 0)
    {
        const MyGeomkit::textureCoordinate coordinate = surfel->getTextureCoordinate();
        record.textureU = coordinate.u;
        record.textureV = coordinate.v;
    }
}

// Takes no descriptor and passes on every field, so the record must hold usable values even for
// properties its set lacks.
SurfelInterface* addSurfel(const pnx::KillerSurfel& record, SurfelCollection* collection)
{
    // Made with every value at once: the collection's class keeps those it carries.
    return collection->addSurfel(
        toVector(record.position), toVector(record.normal), toVector(record.tangentAxisU),
        toVector(record.tangentAxisV), static_cast<float>(record.radius),
        fromColorBytes(record.diffuseColor), fromColorBytes(record.specularColor), record.flags,
        fromCoefficientByte(record.ambientCoefficient),
        fromCoefficientByte(record.diffuseCoefficient),
        fromCoefficientByte(record.specularCoefficient), static_cast<float>(record.shininess),
        {static_cast<float>(record.textureU), static_cast<float>(record.textureV)}, false);
}

} // namespace PnxSurfelValues
