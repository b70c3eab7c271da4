/*
 * Keeps the values of one surfel and fills in the properties that the receiving side of a stream
 * wants but the giving side lacks. Two masks, userHints and streamHints, describe the sides, and
 * written decides which of them is the source. Properties present on both sides are left alone, as
 * are those the receiving side does not want.
 */
#include "KillerSurfel.h"

#include <cmath>

namespace pnx
{

namespace
{

double length(const double* v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void setVector(double* v, double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// Two axes of length radius that span the plane orthogonal to normal.
void makeTangentAxes(const double* normal, double radius, double* u, double* v)
{
    const double n = length(normal);
    // Written as a negation so that a NaN length is caught along with zero; the axes then default
    // to x and y.
    if (!(n > 0.0))
    {
        setVector(u, radius, 0.0, 0.0);
        setVector(v, 0.0, radius, 0.0);
        return;
    }
    const double nx = normal[0] / n;
    const double ny = normal[1] / n;
    const double nz = normal[2] / n;
    // Crossed with the axis the normal is least aligned with, which is never parallel to it.
    double a[3];
    // For the normal (0, 0, 1) the x component is the smallest, so a is (0, 1, 0), u becomes (0,
    // radius, 0) and v (-radius, 0, 0).
    if (std::fabs(nx) <= std::fabs(ny) && std::fabs(nx) <= std::fabs(nz))
    {
        setVector(a, 0.0, nz, -ny);
    }
    else if (std::fabs(ny) <= std::fabs(nz))
    {
        setVector(a, -nz, 0.0, nx);
    }
    else
    {
        setVector(a, ny, -nx, 0.0);
    }
    const double al = length(a);
    setVector(u, a[0] / al * radius, a[1] / al * radius, a[2] / al * radius);
    // normal x u has the length of u, since both are orthogonal and the normal is a unit vector.
    setVector(v, ny * u[2] - nz * u[1], nz * u[0] - nx * u[2], nx * u[1] - ny * u[0]);
}

void copyColor(unsigned char* to, const unsigned char* from)
{
    for (int i = 0; i < 4; ++i)
    {
        to[i] = from[i];
    }
}

} // namespace

const double KillerSurfel::defaultRadius = 1.0;
const double KillerSurfel::defaultShininess = 0.75;
const unsigned char KillerSurfel::defaultColor[4] = {0xcc, 0xcc, 0xcc, 0xff};
const unsigned char KillerSurfel::defaultAmbientCoefficient = 128;
const unsigned char KillerSurfel::defaultDiffuseCoefficient = 191;
const unsigned char KillerSurfel::defaultSpecularCoefficient = 64;

KillerSurfel::KillerSurfel()
{
    reset();
}

void KillerSurfel::reset()
{
    setVector(position, 0.0, 0.0, 0.0);
    setVector(normal, 0.0, 0.0, 1.0);
    radius = defaultRadius;
    // Has to follow the normal and the radius, from which the axes are made.
    makeTangentAxes(normal, radius, tangentAxisU, tangentAxisV);
    shininess = defaultShininess;
    textureU = 0.0;
    textureV = 0.0;
    copyColor(diffuseColor, defaultColor);
    copyColor(specularColor, defaultColor);
    ambientCoefficient = defaultAmbientCoefficient;
    diffuseCoefficient = defaultDiffuseCoefficient;
    specularCoefficient = defaultSpecularCoefficient;
    // The property hints are not touched, so a user's choice outlasts the reset that each
    // seekResolution makes.
    flags = 0;
}

void KillerSurfel::setPropertyHints(unsigned int hints)
{
    userHints = hints & ALL_PROPERTIES;
}

void KillerSurfel::setStreamHints(unsigned int hints, bool written)
{
    streamHints = hints & ALL_PROPERTIES;
    this->written = written;
}

void KillerSurfel::applyConversions()
{
    const unsigned int from = written ? userHints : streamHints;
    const unsigned int to = written ? streamHints : userHints;
    // With position and radius given and position and tangent axes wanted, only the tangent axes
    // are missing.
    const unsigned int missing = to & ~from;
    if (missing == 0)
    {
        return;
    }
    if ((missing & POSITION) != 0)
    {
        setVector(position, 0.0, 0.0, 0.0);
    }
    if ((missing & NORMAL) != 0)
    {
        // Must be settled before the tangent axes below, which are built on this normal.
        setVector(normal, 0.0, 0.0, 1.0);
    }
    if ((missing & RADIUS) != 0)
    {
        // The radius of the circle with the area of the ellipse.
        radius = (from & TANGENT_AXES) != 0 ? std::sqrt(length(tangentAxisU) * length(tangentAxisV))
                                            : defaultRadius;
    }
    if ((missing & TANGENT_AXES) != 0)
    {
        // The mask is asked because radius may hold a value that the source side never supplied.
        // If radius and axes are both missing, both follow from defaultRadius and so agree.
        makeTangentAxes(normal, (from & RADIUS) != 0 ? radius : defaultRadius, tangentAxisU,
                        tangentAxisV);
    }
    if ((missing & TEXTURE_COORDINATE) != 0)
    {
        textureU = 0.0;
        textureV = 0.0;
    }
    if ((missing & AMBIENT_COEFFICIENT) != 0)
    {
        ambientCoefficient = defaultAmbientCoefficient;
    }
    if ((missing & DIFFUSE_COLOR) != 0)
    {
        copyColor(diffuseColor, defaultColor);
    }
    if ((missing & DIFFUSE_COEFFICIENT) != 0)
    {
        diffuseCoefficient = defaultDiffuseCoefficient;
    }
    if ((missing & SPECULAR_COLOR) != 0)
    {
        copyColor(specularColor, defaultColor);
    }
    if ((missing & SPECULAR_COEFFICIENT) != 0)
    {
        specularCoefficient = defaultSpecularCoefficient;
    }
    if ((missing & SHININESS) != 0)
    {
        shininess = defaultShininess;
    }
    if ((missing & FLAGS) != 0)
    {
        flags = 0;
    }
}

} // namespace pnx
