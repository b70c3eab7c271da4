#include "PnxSurfelValues.h"

#include <cmath>

#include "KillerSurfel.h"
#include "PnxTypes.h"
#include "model/Scene.h"

namespace PnxSurfelValues
{

namespace
{

struct HintOfProperty
{
    int property;
    unsigned int hint;
};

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

Vector3D toVector(const double* d)
{
    return Vector3D(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
}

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
    if (coefficient >= 1.0f)
    {
        return 255;
    }
    return static_cast<unsigned char>(std::floor(coefficient * 255.0f + 0.5f));
}

float fromCoefficientByte(unsigned char byte)
{
    return static_cast<float>(byte) / 255.0f;
}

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

void applyRecord(const pnx::KillerSurfel& record, SurfelInterface::PropertyDescriptor descriptor,
                 Scene* scene, SurfelInterface* surfel)
{
    if ((descriptor & SurfelInterface::POSITION) != 0)
    {
        scene->setSurfelPosition(surfel, toVector(record.position), false);
    }
    if ((descriptor & SurfelInterface::NORMAL) != 0)
    {
        scene->setSurfelNormal(surfel, toVector(record.normal), false);
    }
    if ((descriptor & SurfelInterface::TANGENT_AXES) != 0)
    {
        scene->setSurfelTangentAxes(surfel, toVector(record.tangentAxisU),
                                    toVector(record.tangentAxisV), false);
    }
    if ((descriptor & SurfelInterface::RADIUS) != 0)
    {
        scene->setSurfelRadius(surfel, static_cast<float>(record.radius), false);
    }
    if ((descriptor & SurfelInterface::DIFFUSE_COLOR) != 0)
    {
        scene->setSurfelDiffuseColor(surfel, fromColorBytes(record.diffuseColor), false);
    }
    if ((descriptor & SurfelInterface::SPECULAR_COLOR) != 0)
    {
        scene->setSurfelSpecularColor(surfel, fromColorBytes(record.specularColor), false);
    }
    if ((descriptor & SurfelInterface::FLAGS) != 0)
    {
        scene->setSurfelFlags(surfel, record.flags, false);
    }
    if ((descriptor & SurfelInterface::AMBIENT_COEFFICIENT) != 0)
    {
        scene->setSurfelAmbientCoefficient(surfel, fromCoefficientByte(record.ambientCoefficient),
                                           false);
    }
    if ((descriptor & SurfelInterface::DIFFUSE_COEFFICIENT) != 0)
    {
        scene->setSurfelDiffuseCoefficient(surfel, fromCoefficientByte(record.diffuseCoefficient),
                                           false);
    }
    if ((descriptor & SurfelInterface::SPECULAR_COEFFICIENT) != 0)
    {
        scene->setSurfelSpecularCoefficient(
            surfel, fromCoefficientByte(record.specularCoefficient), false);
    }
    if ((descriptor & SurfelInterface::SHININESS) != 0)
    {
        scene->setSurfelShininess(surfel, static_cast<float>(record.shininess), false);
    }
    if ((descriptor & SurfelInterface::TEXTURE_COORDINATE) != 0)
    {
        scene->setSurfelTextureCoordinate(
            surfel, {static_cast<float>(record.textureU), static_cast<float>(record.textureV)},
            false);
    }
}

} // namespace PnxSurfelValues
