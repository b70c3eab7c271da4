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
    return component->getValue(std::clamp(x, 0, component->getWidth() - 1),
                               std::clamp(y, 0, component->getHeight() - 1));
}

float blend(float old, float value, const ChannelComponent* alpha, int x, int y)
{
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

SurfelInterface* gridEntry(const QVector<SurfelInterface*>& grid, int width, int height, int x,
                           int y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return nullptr;
    }
    return grid[x + y * width];
}

// The tangent along one grid direction at a surfel of a sparse grid, from the neighbours
// that exist; false when it has none.
bool sparseTangent(SurfelInterface* centre, SurfelInterface* before, SurfelInterface* after,
                   Vector3D& tangent)
{
    if (before && after)
    {
        tangent = after->getPosition() - before->getPosition();
    }
    else if (before)
    {
        tangent = (centre->getPosition() - before->getPosition()) * 2.0f;
    }
    else if (after)
    {
        tangent = (after->getPosition() - centre->getPosition()) * 2.0f;
    }
    else
    {
        return false;
    }
    return true;
}

// The tangent along one direction of a complete grid of n samples at index i, where the
// sample at index k is given by at(k).
template <typename At> Vector3D completeTangent(int i, int n, At at)
{
    if (n < 2)
    {
        return Vector3D();
    }
    if (i == 0)
    {
        return (at(1) - at(0)) * 2.0f;
    }
    if (i == n - 1)
    {
        return (at(n - 1) - at(n - 2)) * 2.0f;
    }
    return at(i + 1) - at(i - 1);
}

} // namespace

Painter::Painter(const Brush* brush) : scene(Scene::getInstance())
{
    setBrush(brush);
}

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
        properties |= SurfelInterface::RADIUS;
        if (position.present())
        {
            properties |= SurfelInterface::POSITION | SurfelInterface::NORMAL;
        }
    }
    return properties;
}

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
    if (brushWidth <= 0 || brushHeight <= 0 || surfels.size() < brushWidth * brushHeight)
    {
        return true;
    }
    if (!sparseGrid)
    {
        estimateGridSpacing(surfels);
    }
    stretched = false;
    if (position.present())
    {
        displace(surfels, zScale, direction);
    }
    recomputeRadiiAndNormals(surfels, sparseGrid);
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
                    offset = *direction * (a * std::max(zScale * height - distance, 0.0f));
                }
                else
                {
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

void Painter::recomputeRadiiAndNormals(const QVector<SurfelInterface*>& grid, bool sparseGrid)
{
    const int w = brushWidth;
    const int h = brushHeight;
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
            if (sparseGrid)
            {
                if (!sparseTangent(surfel, gridEntry(grid, w, h, x - 1, y),
                                   gridEntry(grid, w, h, x + 1, y), tX) ||
                    !sparseTangent(surfel, gridEntry(grid, w, h, x, y - 1),
                                   gridEntry(grid, w, h, x, y + 1), tY))
                {
                    continue;
                }
            }
            else
            {
                tX = completeTangent(x, w, [&](int i) { return gridPosition(grid, w, i, y); });
                tY = completeTangent(y, h, [&](int i) { return gridPosition(grid, w, x, i); });
            }
            const float radius = 0.5f * std::max(tX.getLength(), tY.getLength());
            if (radius > 4.0f * gridSpacing)
            {
                stretched = true;
            }
            scene->setSurfelRadius(surfel, radius, false);
            if (position.present())
            {
                scene->setSurfelNormal(surfel, Vector3D::crossProduct(tY, tX).normalized(), false);
            }
        }
    }
}
