#include "ViewFraming.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "MatrixFunctions.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/Configuration.h"

namespace
{

// The sample scene is about 320 units in radius; its steps are the defaults' steps.
const float referenceRadius = 300.0f;
// The settings' default clip planes, which suit the reference radius.
const float nearPlaneAtUnit = 10.0f;
const float farPlaneAtUnit = 100000.0f;

// Calls visit(scene position) for every surfel of every object.
template <typename Visit> void forEachScenePosition(Visit visit)
{
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        float matrix[16];
        object->getTransformationMatrix(matrix);
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
             surfel = collection->getNextSurfel())
        {
            const Vector3D p = surfel->getPosition();
            const float in[4] = {p.x, p.y, p.z, 1.0f};
            float out[4];
            MtrMultVector4f(matrix, in, out);
            visit(Vector3D(out[0], out[1], out[2]));
        }
    }
}

// The largest of the camera's scale factors: camera units per scene unit.
float getCameraScale()
{
    float matrix[16];
    Scene::getInstance()->getScaleMatrix(matrix);
    return std::max({std::fabs(matrix[0]), std::fabs(matrix[5]), std::fabs(matrix[10])});
}

// The scene's bounding radius, kept until the objects or their surfels change: the steps ask
// for it on every key and drag. Moves do not change it, so that the steps stay the same while
// objects are dragged.
class RadiusCache : public QObject
{
public:
    float getRadius()
    {
        Scene* current = Scene::getInstance();
        if (scene != current)
        {
            scene = current;
            valid = false;
            const auto invalidate = [this]() { valid = false; };
            connect(current, &Scene::objectAdded, this, invalidate);
            connect(current, &Scene::objectRemoved, this, invalidate);
            connect(current, &Scene::objectModified, this, invalidate);
            // Also announced by a quiet reset and by readers that add without signals.
            connect(current, &Scene::activeObjectChanged, this, invalidate);
        }
        if (!valid)
        {
            radius = ViewFraming::getVisibleBoundingSphere().radius;
            valid = true;
        }
        return radius;
    }

private:
    QPointer<Scene> scene;
    bool valid = false;
    float radius = -1.0f;
};

RadiusCache& radiusCache()
{
    static RadiusCache cache;
    return cache;
}

} // namespace

ViewFraming::Sphere ViewFraming::getVisibleBoundingSphere()
{
    Vector3D low(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3D high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool any = false;
    forEachScenePosition(
        [&](const Vector3D& p)
        {
            any = true;
            low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        });
    Sphere sphere;
    if (!any)
    {
        return sphere;
    }
    // The box's centre, and the farthest surfel from it: tighter than the box's corners.
    sphere.centre = (low + high) * 0.5f;
    float largest = 0.0f;
    forEachScenePosition([&](const Vector3D& p)
                         { largest = std::max(largest, (p - sphere.centre).getSquaredLength()); });
    sphere.radius = std::sqrt(largest);
    return sphere;
}

bool ViewFraming::frameVisibleObjects(bool emitSignal)
{
    const Sphere sphere = getVisibleBoundingSphere();
    if (sphere.isEmpty() || !std::isfinite(sphere.radius))
    {
        return false;
    }
    Scene* scene = Scene::getInstance();
    float scale[16];
    scene->getScaleMatrix(scale);
    float rotation[16];
    scene->getRotationMatrix(rotation);
    const Vector3D rotated = MtrMultVector3D(rotation, sphere.centre);
    const Vector3D centre(rotated.x * scale[0], rotated.y * scale[5], rotated.z * scale[10]);
    // A single point still gets a view of some size around it.
    const float radius = sphere.radius > 0.0f ? sphere.radius * getCameraScale() : nearPlaneAtUnit;

    // The sphere touches the narrower side of the view cone.
    const MyGeomkit::viewFrustum frustum = Configuration::getInstance()->getViewFrustum();
    const float halfHeight = 0.5f * frustum.fieldOfView * static_cast<float>(M_PI) / 180.0f;
    const float halfWidth = std::atan(std::tan(halfHeight) * frustum.aspectRatio);
    const float halfAngle = std::min(halfHeight, halfWidth);
    const float distance = radius / std::sin(halfAngle);

    fitClipPlanes();
    scene->setTranslation(-centre.x, -centre.y, -distance - centre.z, emitSignal);
    return true;
}

float ViewFraming::getNavigationUnit()
{
    const float radius = radiusCache().getRadius() * getCameraScale();
    if (!(radius > 0.0f) || !std::isfinite(radius))
    {
        return 1.0f;
    }
    return std::exp2(std::round(std::log2(radius / referenceRadius)));
}

float ViewFraming::getSceneRadius()
{
    const float radius = radiusCache().getRadius() * getCameraScale();
    return radius > 0.0f && std::isfinite(radius) ? radius : referenceRadius;
}

void ViewFraming::fitClipPlanes()
{
    const float unit = getNavigationUnit();
    Configuration* configuration = Configuration::getInstance();
    MyGeomkit::viewFrustum frustum = configuration->getViewFrustum();
    if (frustum.nearPlane == nearPlaneAtUnit * unit && frustum.farPlane == farPlaneAtUnit * unit)
    {
        return;
    }
    frustum.nearPlane = nearPlaneAtUnit * unit;
    frustum.farPlane = farPlaneAtUnit * unit;
    configuration->setViewFrustum(frustum);
}
