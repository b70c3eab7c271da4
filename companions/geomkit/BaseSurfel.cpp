/*
 * Implements the round surfel: pooled storage, copying, and tangent axes computed from the normal
 * and radius on request.
 */
#include "BaseSurfel.h"

#include "FixedBlockPool.h"

namespace
{
typedef FixedBlockPool<sizeof(BaseSurfel)> Pool;
Pool& pool()
{
    // Never deleted, so surfels destroyed during program exit can still return their blocks.
    static Pool* instance = new Pool;
    return *instance;
}
} // namespace

const int BaseSurfel::PROPERTY_DESCRIPTOR =
    SurfelInterface::POSITION | SurfelInterface::NORMAL | SurfelInterface::RADIUS |
    SurfelInterface::DIFFUSE_COLOR | SurfelInterface::SPECULAR_COLOR | SurfelInterface::FLAGS;

void* BaseSurfel::operator new(std::size_t size)
{
    return allocateFromPool(pool(), size);
}

void BaseSurfel::operator delete(void* pointer, std::size_t size)
{
    releaseToPool(pool(), pointer, size);
}

BaseSurfel* BaseSurfel::create(const Vector3D position, const Vector3D normal, const float radius,
                               const QRgb diffuseColor, const QRgb specularColor, const int flags)
{
    return new BaseSurfel(position, normal, radius, diffuseColor, specularColor, flags);
}

// Recomputed on each call: normal (0, 0, 1) with radius 2 gives U = (0, 2, 0) and V = (-2, 0, 0).
Vector3D BaseSurfel::getTangentAxisU() const
{
    Vector3D u, v;
    getTangentFrame(radius, &u, &v);
    return u;
}

Vector3D BaseSurfel::getTangentAxisV() const
{
    Vector3D u, v;
    getTangentFrame(radius, &u, &v);
    return v;
}

// Reads through the interface, so the source may be another surfel class; an ElSurfel source is
// reduced to a disk with its longer half axis as radius.
void BaseSurfel::copy(const SurfelInterface* source)
{
    position = source->getPosition();
    normal = source->getNormal();
    radius = source->getRadius();
    diffuseColor = source->getDiffuseColor();
    specularColor = source->getSpecularColor();
    flags = source->getFlags();
    noteValueChanged();
}

SurfelInterface* BaseSurfel::copy() const
{
    return create(position, normal, radius, diffuseColor, specularColor, flags);
}
