/*
 * Implements the round surfel with lighting values, building on BaseSurfel for the geometry and
 * colours and using a pool of its own.
 */
#include "Surfel1.h"

#include "FixedBlockPool.h"

namespace
{
typedef FixedBlockPool<sizeof(Surfel1)> Pool;
Pool& pool()
{
    // Intentionally outlives static destruction, since surfels may be released that late.
    static Pool* instance = new Pool;
    return *instance;
}
} // namespace

const int Surfel1::PROPERTY_DESCRIPTOR =
    BaseSurfel::PROPERTY_DESCRIPTOR | SurfelInterface::AMBIENT_COEFFICIENT |
    SurfelInterface::DIFFUSE_COEFFICIENT | SurfelInterface::SPECULAR_COEFFICIENT |
    SurfelInterface::SHININESS | SurfelInterface::TEXTURE_COORDINATE;

const MyGeomkit::textureCoordinate Surfel1::defaultTextureCoordinate = {0.0f, 0.0f};

// Without its own operators this class would inherit those of BaseSurfel, whose pool has a
// different block size, and each object would go to the general heap.
void* Surfel1::operator new(std::size_t size)
{
    return allocateFromPool(pool(), size);
}

void Surfel1::operator delete(void* pointer, std::size_t size)
{
    releaseToPool(pool(), pointer, size);
}

Surfel1* Surfel1::create(const Vector3D position, const Vector3D normal, const float radius,
                         const QRgb diffuseColor, const QRgb specularColor, const int flags,
                         const float ambientCoefficient, const float diffuseCoefficient,
                         const float specularCoefficient, const float shininess,
                         const MyGeomkit::textureCoordinate textureCoordinate)
{
    return new Surfel1(position, normal, radius, diffuseColor, specularColor, flags,
                       ambientCoefficient, diffuseCoefficient, specularCoefficient, shininess,
                       textureCoordinate);
}

// A source without lighting attributes supplies the SurfelCore defaults, such as 0.5 for ambient
// and 0.75 for diffuse.
void Surfel1::copy(const SurfelInterface* source)
{
    BaseSurfel::copy(source);
    ambientCoefficient = source->getAmbientCoefficient();
    diffuseCoefficient = source->getDiffuseCoefficient();
    specularCoefficient = source->getSpecularCoefficient();
    shininess = source->getShininess();
    textureCoordinate = source->getTextureCoordinate();
    // BaseSurfel::copy() already reported a change, but before the lighting values were written,
    // so it is reported again.
    noteValueChanged();
}

SurfelInterface* Surfel1::copy() const
{
    return create(position, normal, radius, diffuseColor, specularColor, flags, ambientCoefficient,
                  diffuseCoefficient, specularCoefficient, shininess, textureCoordinate);
}
