/*
 * Implements the elliptical surfel: pooled storage, copying, and a radius derived from the two
 * stored axes.
 */
#include "ElSurfel.h"

#include <algorithm>

#include "FixedBlockPool.h"

namespace
{
typedef FixedBlockPool<sizeof(ElSurfel)> Pool;
Pool& pool()
{
    // Left alive until the process ends, so late releases still find a valid pool and mutex.
    static Pool* instance = new Pool;
    return *instance;
}
} // namespace

// RADIUS and SPECULAR_COLOR are left out because this class stores neither.
const int ElSurfel::PROPERTY_DESCRIPTOR = SurfelInterface::POSITION | SurfelInterface::NORMAL |
                                          SurfelInterface::TANGENT_AXES |
                                          SurfelInterface::DIFFUSE_COLOR | SurfelInterface::FLAGS;

void* ElSurfel::operator new(std::size_t size)
{
    return allocateFromPool(pool(), size);
}

void ElSurfel::operator delete(void* pointer, std::size_t size)
{
    releaseToPool(pool(), pointer, size);
}

ElSurfel* ElSurfel::create(const Vector3D position, const Vector3D normal,
                           const Vector3D tangentAxisU, const Vector3D tangentAxisV,
                           const QRgb diffuseColor, const int flags)
{
    return new ElSurfel(position, normal, tangentAxisU, tangentAxisV, diffuseColor, flags);
}

// Axes of lengths 3 and 1 give 3; two zero axes give 0.
float ElSurfel::getRadius() const
{
    return std::max(tangentAxisU.getLength(), tangentAxisV.getLength());
}

// From a round source the axes arrive perpendicular and as long as its radius, so the ellipse
// becomes a circle. The source's specular colour and lighting values are dropped.
void ElSurfel::copy(const SurfelInterface* source)
{
    position = source->getPosition();
    normal = source->getNormal();
    tangentAxisU = source->getTangentAxisU();
    tangentAxisV = source->getTangentAxisV();
    diffuseColor = source->getDiffuseColor();
    flags = source->getFlags();
    noteValueChanged();
}

SurfelInterface* ElSurfel::copy() const
{
    return create(position, normal, tangentAxisU, tangentAxisV, diffuseColor, flags);
}
