#pragma once

#include <QVector>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "model/SurfelInterface.h"
#include "tessalycore_export.h"

class Brush;
class ChannelComponent;
class Scene;

// Applies a brush to surfels. With texture coordinates every surfel is painted at its brush
// pixel (colours, coefficients, shininess); without them the surfels are the brush's pixel
// grid, row by row, which the position channel displaces before radii and normals are
// recomputed from the grid neighbours and the rest is painted pixel by pixel. All changes go
// through the scene without signals; the caller announces them once.
class TESSALYCORE_EXPORT Painter
{
public:
    explicit Painter(const Brush* brush);
    virtual ~Painter() = default;

    // Takes the brush's size and components again; needed whenever the brush or its channels
    // change.
    void setBrush(const Brush* brush);

    // False only for a complete grid (sparseGrid false) that was stretched: its positions,
    // radii and normals were changed, its colours not, and the caller discards it.
    bool paint(const QVector<SurfelInterface*>& surfels, int count,
               const QVector<MyGeomkit::textureCoordinate>& coordinates, float zScale,
               const Vector3D* direction, bool sparseGrid);

    // The attributes a paint() call changes, for recording them before it runs.
    SurfelInterface::PropertyDescriptor getChangedProperties(bool gridMode) const;

private:
    // One paintable property: its components (null where the brush has no channel) and the
    // alpha component (null without an alpha channel).
    struct Paint
    {
        const ChannelComponent* components[3] = {nullptr, nullptr, nullptr};
        const ChannelComponent* alpha = nullptr;
        bool present() const { return components[0] != nullptr; }
    };

    void paintAt(SurfelInterface* surfel, int x, int y, float shininessFactor);
    void displace(const QVector<SurfelInterface*>& grid, float zScale, const Vector3D* direction);
    // Radii from the displaced grid; with a position channel also normals, from the grid's
    // positions before (undisplaced) and after displacement and the normals it had.
    void recomputeRadiiAndNormals(const QVector<SurfelInterface*>& grid, bool sparseGrid,
                                  const QVector<Vector3D>& undisplaced,
                                  const QVector<Vector3D>& normals);
    static Vector3D displacedNormal(const Vector3D& displaced, const Vector3D& undisplaced,
                                    const Vector3D& normal);
    void estimateGridSpacing(const QVector<SurfelInterface*>& grid);

    Scene* scene;
    int brushWidth = 0;
    int brushHeight = 0;
    Paint position;
    Paint diffuseColor;
    Paint specularColor;
    Paint ambient;
    Paint diffuse;
    Paint specular;
    Paint shininess;
    float gridSpacing = 0.0f;
    bool stretched = false;
};
