/*
 * Applies a brush to surfels, changing their colours and shading and, on a grid, also their
 * positions, radii and normals. setBrush() collects the usable brush components, and paint() then
 * works in one of two ways. With texture coordinates it colours each surfel from the brush pixel
 * it falls on. With a grid of the brush's size it displaces the surfels, recomputes radii and
 * normals from the moved neighbours and colours last; a dense grid pulled too far apart ends this
 * before the colouring. The grid steps share gridSpacing and stretched, so their order matters.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>

#include "model/Scene.h"
#include "resources/Brush.h"

namespace
{

// The brush pixel of a coordinate: truncated toward zero and kept inside the grid, so a
// coordinate on or past an edge (a parameter of exactly 1, say) reads the last pixel.
int clampedPixel(float coordinate, int size)
{
    // The negated comparison also sends NaN to 0. The range is tested before the cast, because
    // converting a float beyond the range of int is undefined. With a size of 64, -2 gives 0,
    // while 63.9 and 64 both give 63.
    if (!(coordinate > 0.0f) || size <= 0)
    {
        return 0;
    }
    if (coordinate >= static_cast<float>(size))
    {
        return size - 1;
    }
    return std::min(static_cast<int>(coordinate), size - 1);
}

// Components keep the size they were built at, which may differ from a brush resized later.
float valueAt(const ChannelComponent* component, int x, int y)
{
    // A component 16 pixels wide, read at x = 20, gives its last column, 15. It needs at least one
    // pixel, or the bounds of the clamp would cross.
    return component->getValue(std::clamp(x, 0, component->getWidth() - 1),
                               std::clamp(y, 0, component->getHeight() - 1));
}

float blend(float old, float value, const ChannelComponent* alpha, int x, int y)
{
    // Without alpha the brush value replaces the old one. Otherwise alpha is the brush's share: an
    // old 100 and a value of 200 at alpha 0.25 give 125.
    if (!alpha)
    {
        return value;
    }
    const float a = valueAt(alpha, x, y);
    return (1.0f - a) * old + a * value;
}

int colourByte(float value)
{
    return std::clamp(static_cast<int>(value), 0, 255);
}

// Brush values of 0 to 1 are scaled to the byte range of the old channels: a red of 100 painted
// with 1.0 at alpha 0.5 gives 177.5, truncated to 177. The components are read without a null
// test, which setBrush() allows for by dropping incomplete colours.
QRgb blendColour(QRgb old, const ChannelComponent* const* components, const ChannelComponent* alpha,
                 int x, int y)
{
    const float oldChannels[3] = {static_cast<float>(qRed(old)), static_cast<float>(qGreen(old)),
                                  static_cast<float>(qBlue(old))};
    int channels[3];
    for (int i = 0; i < 3; ++i)
    {
        channels[i] =
            colourByte(blend(oldChannels[i], 255.0f * valueAt(components[i], x, y), alpha, x, y));
    }
    return qRgba(channels[0], channels[1], channels[2], 0xff);
}

Vector3D gridPosition(const QVector<SurfelInterface*>& grid, int width, int x, int y)
{
    return grid[x + y * width]->getPosition();
}

// The tangents along both grid directions at (x, y), where has(i, j) tells whether the grid
// holds a point there and at(i, j) gives it: the difference of both neighbours, or twice the
// difference to the one there is. A direction without neighbours gives a zero tangent.
template <typename Has, typename At>
void gridTangents(int x, int y, Has has, At at, Vector3D& tX, Vector3D& tY)
{
    auto along = [&](int dx, int dy)
    {
        const bool before = has(x - dx, y - dy);
        const bool after = has(x + dx, y + dy);
        if (before && after)
        {
            return at(x + dx, y + dy) - at(x - dx, y - dy);
        }
        if (before)
        {
            // One neighbour spans one step where two span two, hence the doubling: at a spacing of
            // 1 both cases give a length of 2, so border surfels get the same radius as inner
            // ones.
            return (at(x, y) - at(x - dx, y - dy)) * 2.0f;
        }
        if (after)
        {
            return (at(x + dx, y + dy) - at(x, y)) * 2.0f;
        }
        return Vector3D();
    };
    tX = along(1, 0);
    tY = along(0, 1);
}

bool isZero(const Vector3D& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

Painter::Painter(const Brush* brush) : scene(Scene::getInstance())
{
    setBrush(brush);
}

// Keeps pointers to the brush's components, not their values, so these must stay valid until the
// next call. A null brush gives size 0 and no paints, which leaves paint() nothing to change.
void Painter::setBrush(const Brush* brush)
{
    struct Source
    {
        int property;
        Paint* paint;
    };
    const Source sources[] = {{SurfelInterface::POSITION, &position},
                              {SurfelInterface::DIFFUSE_COLOR, &diffuseColor},
                              {SurfelInterface::SPECULAR_COLOR, &specularColor},
                              {SurfelInterface::AMBIENT_COEFFICIENT, &ambient},
                              {SurfelInterface::DIFFUSE_COEFFICIENT, &diffuse},
                              {SurfelInterface::SPECULAR_COEFFICIENT, &specular},
                              {SurfelInterface::SHININESS, &shininess}};
    brushWidth = brush ? brush->getSize().width() : 0;
    brushHeight = brush ? brush->getSize().height() : 0;
    for (const Source& source : sources)
    {
        *source.paint = Paint();
        const BrushChannel* channel = brush ? brush->getChannel(source.property) : nullptr;
        if (!channel)
        {
            continue;
        }
        for (int i = 0; i < 3; ++i)
        {
            source.paint->components[i] = channel->getComponent(i);
        }
        // Without a first component nothing of this property can be painted.
        if (!source.paint->components[0])
        {
            *source.paint = Paint();
            continue;
        }
        if (const BrushChannel* alpha = brush->getAlphaChannel(source.property))
        {
            source.paint->alpha = alpha->getComponent(0);
        }
    }
    // A colour needs all three components.
    for (Paint* colour : {&diffuseColor, &specularColor})
    {
        if (!colour->components[1] || !colour->components[2])
        {
            *colour = Paint();
        }
    }
}

SurfelInterface::PropertyDescriptor Painter::getChangedProperties(bool gridMode) const
{
    int properties = 0;
    if (diffuseColor.present())
    {
        properties |= SurfelInterface::DIFFUSE_COLOR;
    }
    if (specularColor.present())
    {
        properties |= SurfelInterface::SPECULAR_COLOR;
    }
    if (ambient.present())
    {
        properties |= SurfelInterface::AMBIENT_COEFFICIENT;
    }
    if (diffuse.present())
    {
        properties |= SurfelInterface::DIFFUSE_COEFFICIENT;
    }
    if (specular.present())
    {
        properties |= SurfelInterface::SPECULAR_COEFFICIENT;
    }
    if (shininess.present())
    {
        properties |= SurfelInterface::SHININESS;
    }
    if (gridMode)
    {
        // recomputeRadiiAndNormals() sets radii on a grid even when the brush only colours.
        // Positions and normals need a position component, which painting by texture coordinates
        // ignores.
        properties |= SurfelInterface::RADIUS;
        if (position.present())
        {
            properties |= SurfelInterface::POSITION | SurfelInterface::NORMAL;
        }
    }
    return properties;
}

// Properties the brush lacks stay as they are. shininessFactor scales the brush value but not the
// old shininess: 0.3 with a factor of 100 and alpha 0.5 turns an old 10 into 20.
void Painter::paintAt(SurfelInterface* surfel, int x, int y, float shininessFactor)
{
    if (diffuseColor.present())
    {
        scene->setSurfelDiffuseColor(surfel,
                                     blendColour(surfel->getDiffuseColor(), diffuseColor.components,
                                                 diffuseColor.alpha, x, y),
                                     false);
    }
    if (specularColor.present())
    {
        scene->setSurfelSpecularColor(surfel,
                                      blendColour(surfel->getSpecularColor(),
                                                  specularColor.components, specularColor.alpha, x,
                                                  y),
                                      false);
    }
    struct Coefficient
    {
        const Paint& paint;
        float (SurfelInterface::*get)() const;
        void (Scene::*set)(SurfelInterface*, float, bool);
    };
    const Coefficient coefficients[] = {
        {ambient, &SurfelInterface::getAmbientCoefficient, &Scene::setSurfelAmbientCoefficient},
        {diffuse, &SurfelInterface::getDiffuseCoefficient, &Scene::setSurfelDiffuseCoefficient},
        {specular, &SurfelInterface::getSpecularCoefficient, &Scene::setSurfelSpecularCoefficient}};
    for (const Coefficient& c : coefficients)
    {
        if (c.paint.present())
        {
            (scene->*c.set)(surfel,
                            blend((surfel->*c.get)(), valueAt(c.paint.components[0], x, y),
                                  c.paint.alpha, x, y),
                            false);
        }
    }
    if (shininess.present())
    {
        scene->setSurfelShininess(surfel,
                                  blend(surfel->getShininess(),
                                        shininessFactor * valueAt(shininess.components[0], x, y),
                                        shininess.alpha, x, y),
                                  false);
    }
}

// False means that the displaced grid was stretched too far. By then positions, radii and normals
// are already written, while colours and coefficients are not, so a caller that rejects the result
// has to restore the former itself. With sparseGrid false no entry may be null, since neighbours
// are read unchecked.
bool Painter::paint(const QVector<SurfelInterface*>& surfels, int count,
                    const QVector<MyGeomkit::textureCoordinate>& coordinates, float zScale,
                    const Vector3D* direction, bool sparseGrid)
{
    if (!coordinates.isEmpty())
    {
        const int n = std::min(
            {count, static_cast<int>(surfels.size()), static_cast<int>(coordinates.size())});
        for (int i = 0; i < n; ++i)
        {
            // Texture coordinates paint shininess in percent of the brush value.
            paintAt(surfels[i], clampedPixel(coordinates[i].u, brushWidth),
                    clampedPixel(coordinates[i].v, brushHeight), 100.0f);
        }
        return true;
    }
    // A missing brush or a list too short for the grid counts as done, not as rejected.
    if (brushWidth <= 0 || brushHeight <= 0 || surfels.size() < brushWidth * brushHeight)
    {
        return true;
    }
    // Runs before displace(), so that the spacing describes the surface as it was sampled. It
    // reads the four corners, which may be empty in a sparse grid.
    if (!sparseGrid)
    {
        estimateGridSpacing(surfels);
    }
    stretched = false;
    QVector<Vector3D> undisplaced;
    QVector<Vector3D> normals;
    if (position.present())
    {
        // displace() overwrites the positions, yet the new normals depend on how the grid turned,
        // so its shape and normals are saved first.
        undisplaced.resize(brushWidth * brushHeight);
        normals.resize(brushWidth * brushHeight);
        for (int i = 0; i < brushWidth * brushHeight; ++i)
        {
            if (surfels[i])
            {
                undisplaced[i] = surfels[i]->getPosition();
                normals[i] = surfels[i]->getNormal();
            }
        }
        displace(surfels, zScale, direction);
    }
    recomputeRadiiAndNormals(surfels, sparseGrid, undisplaced, normals);
    if (sparseGrid)
    {
        // Grids with holes are never rejected.
        stretched = false;
    }
    if (stretched)
    {
        return false;
    }
    for (int y = 0; y < brushHeight; ++y)
    {
        for (int x = 0; x < brushWidth; ++x)
        {
            if (SurfelInterface* surfel = surfels[x + y * brushWidth])
            {
                paintAt(surfel, x, y, 1.0f);
            }
        }
    }
    return true;
}

void Painter::estimateGridSpacing(const QVector<SurfelInterface*>& grid)
{
    const int w = brushWidth;
    const int h = brushHeight;
    auto p = [&](int x, int y) { return gridPosition(grid, w, x, y); };
    // Row and column lengths from the first to the last sample, divided by the number of
    // samples.
    const float rows =
        std::max((p(w - 1, 0) - p(0, 0)).getLength(), (p(w - 1, h - 1) - p(0, h - 1)).getLength()) /
        static_cast<float>(w);
    const float columns =
        std::max((p(0, h - 1) - p(0, 0)).getLength(), (p(w - 1, h - 1) - p(w - 1, 0)).getLength()) /
        static_cast<float>(h);
    // The larger spacing counts, so that a grid sampled more coarsely one way is not taken for
    // stretched. Five samples over a length of 4 give 0.8.
    gridSpacing = std::max(rows, columns);
}

void Painter::displace(const QVector<SurfelInterface*>& grid, float zScale,
                       const Vector3D* direction)
{
    for (int y = 0; y < brushHeight; ++y)
    {
        for (int x = 0; x < brushWidth; ++x)
        {
            SurfelInterface* surfel = grid[x + y * brushWidth];
            if (!surfel)
            {
                continue;
            }
            const float a = position.alpha ? valueAt(position.alpha, x, y) : 1.0f;
            const float height = valueAt(position.components[0], x, y);
            Vector3D offset;
            if (direction)
            {
                // Carving: raise the surface up to the brush's profile or cut it down to it;
                // the second component holds the distance to the tool plane.
                const float distance =
                    position.components[1] ? valueAt(position.components[1], x, y) : 0.0f;
                if (zScale > 0.0f)
                {
                    // With zScale 2, height 0.5 and distance 0.4 the surfel rises by 1 - 0.4 =
                    // 0.6; at a distance of 1.5 it is already above the profile and stays. Alpha
                    // scales the move, not the profile.
                    offset = *direction * (a * std::max(zScale * height - distance, 0.0f));
                }
                else
                {
                    // The mirrored case moves against the direction: zScale -2, height 0.5 and
                    // distance -0.4 give -0.4 + 1 = 0.6, while a distance of -1.5 is already deep
                    // enough.
                    offset = -(*direction * (a * std::max(distance - zScale * height, 0.0f)));
                }
            }
            else
            {
                offset = surfel->getNormal() * (height * a * zScale);
            }
            scene->setSurfelPosition(surfel, surfel->getPosition() + offset, false);
        }
    }
}

// Runs after the whole grid has moved, because the differences need the final positions on both
// sides. Radii and normals can be written within the loop, as it reads only positions and the
// saved normals.
void Painter::recomputeRadiiAndNormals(const QVector<SurfelInterface*>& grid, bool sparseGrid,
                                       const QVector<Vector3D>& undisplaced,
                                       const QVector<Vector3D>& normals)
{
    const int w = brushWidth;
    const int h = brushHeight;
    auto has = [&](int x, int y)
    { return x >= 0 && y >= 0 && x < w && y < h && (!sparseGrid || grid[x + y * w]); };
    auto displaced = [&](int x, int y) { return gridPosition(grid, w, x, y); };
    auto before = [&](int x, int y) { return undisplaced[x + y * w]; };
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            SurfelInterface* surfel = grid[x + y * w];
            if (!surfel)
            {
                continue;
            }
            Vector3D tX;
            Vector3D tY;
            gridTangents(x, y, has, displaced, tX, tY);
            // A surfel of a grid with holes keeps its shape unless it has neighbours both ways.
            if (sparseGrid && (isZero(tX) || isZero(tY)))
            {
                continue;
            }
            // Half the larger tangent is about the distance to a neighbour, so adjacent splats
            // reach each other. With a gridSpacing of 0.8 the limit is 3.2: a tangent of (2, 0, 8)
            // is 8.25 long, gives a radius of 4.12 and marks the grid as stretched.
            const float radius = 0.5f * std::max(tX.getLength(), tY.getLength());
            if (radius > 4.0f * gridSpacing)
            {
                stretched = true;
            }
            scene->setSurfelRadius(surfel, radius, false);
            if (position.present())
            {
                Vector3D bX;
                Vector3D bY;
                gridTangents(x, y, has, before, bX, bY);
                // Both cross products take the tangents in the same order, so that the one sign
                // chosen in displacedNormal() fits both.
                scene->setSurfelNormal(surfel,
                                       displacedNormal(Vector3D::crossProduct(tY, tX),
                                                       Vector3D::crossProduct(bY, bX),
                                                       normals[x + y * w]),
                                       false);
            }
        }
    }
}

Vector3D Painter::displacedNormal(const Vector3D& displaced, const Vector3D& undisplaced,
                                  const Vector3D& normal)
{
    if (isZero(displaced))
    {
        return displaced;
    }
    // The grid faces the way of the normals it was given, whichever way its rows run.
    const float side = Vector3D::dotProduct(undisplaced, normal) < 0.0f ? -1.0f : 1.0f;
    // Without an undisplaced direction or a given normal there is no turn to add, so the displaced
    // grid's own normal has to do.
    if (isZero(undisplaced) || isZero(normal))
    {
        return displaced.normalized() * side;
    }
    // The grid was sampled from splats, whose facets its differences see; what the
    // displacement turned is added to the surface's own normal, so the undisplaced part and
    // the border shade like the surface around them.
    const Vector3D turned =
        normal.normalized() + (displaced.normalized() - undisplaced.normalized()) * side;
    // Where nothing moved, the two grid normals cancel and the given normal comes back. With the
    // given and undisplaced normals at (0, 0, 1) and the displaced one at (0.6, 0, 0.8), the sum
    // is (0.6, 0, 0.8). A zero sum has no direction, so the grid's normal steps in.
    return isZero(turned) ? displaced.normalized() * side : turned.normalized();
}
