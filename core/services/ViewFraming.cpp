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

// Calls visit(scene position) for every surfel of the object.
template <typename Visit> void forEachScenePosition(Object* object, Visit visit)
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

// Calls visit(scene position) for every surfel of every object.
template <typename Visit> void forEachScenePosition(Visit visit)
{
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        forEachScenePosition(object, visit);
    }
}

// The box's centre, and the farthest surfel from it: tighter than the box's corners.
template <typename ForEach> ViewFraming::Sphere boundingSphere(ForEach forEach)
{
    Vector3D low(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3D high(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool any = false;
    forEach(
        [&](const Vector3D& p)
        {
            any = true;
            low = Vector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
            high = Vector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
        });
    ViewFraming::Sphere sphere;
    if (!any)
    {
        return sphere;
    }
    sphere.centre = (low + high) * 0.5f;
    float largest = 0.0f;
    forEach([&](const Vector3D& p)
            { largest = std::max(largest, (p - sphere.centre).getSquaredLength()); });
    sphere.radius = std::sqrt(largest);
    return sphere;
}

// The radius of the smallest object that has surfels, in scene units; negative without one.
float smallestObjectRadius()
{
    float smallest = -1.0f;
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        const ViewFraming::Sphere sphere =
            boundingSphere([object](auto visit) { forEachScenePosition(object, visit); });
        if (!sphere.isEmpty() && (smallest < 0.0f || sphere.radius < smallest))
        {
            smallest = sphere.radius;
        }
    }
    return smallest;
}

// A power of two in proportion to a radius the camera sees, 1 at the sample scene's radius.
float unitOf(float radius)
{
    if (!(radius > 0.0f) || !std::isfinite(radius))
    {
        return 1.0f;
    }
    return std::exp2(std::round(std::log2(radius / referenceRadius)));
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
            smallest = smallestObjectRadius();
            valid = true;
        }
        return radius;
    }
    float getSmallestObjectRadius()
    {
        getRadius();
        return smallest;
    }

private:
    QPointer<Scene> scene;
    bool valid = false;
    float radius = -1.0f;
    float smallest = -1.0f;
};

RadiusCache& radiusCache()
{
    static RadiusCache cache;
    return cache;
}

} // namespace

ViewFraming::Box ViewFraming::getSceneBox(Object* object)
{
    Box box;
    forEachScenePosition(
        object,
        [&box](const Vector3D& p)
        {
            box.low = box.isEmpty ? p
                                  : Vector3D(std::min(box.low.x, p.x), std::min(box.low.y, p.y),
                                             std::min(box.low.z, p.z));
            box.high = box.isEmpty ? p
                                   : Vector3D(std::max(box.high.x, p.x), std::max(box.high.y, p.y),
                                              std::max(box.high.z, p.z));
            box.isEmpty = false;
        });
    return box;
}

ViewFraming::Sphere ViewFraming::getVisibleBoundingSphere()
{
    return boundingSphere([](auto visit) { forEachScenePosition(visit); });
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
    return unitOf(radiusCache().getRadius() * getCameraScale());
}

float ViewFraming::getSceneRadius()
{
    const float radius = radiusCache().getRadius() * getCameraScale();
    return radius > 0.0f && std::isfinite(radius) ? radius : referenceRadius;
}

void ViewFraming::fitClipPlanes()
{
    // The near plane suits the smallest object, so that a small scan looked at from close by
    // stays in view when a large one far away joins it; the far plane suits the whole scene.
    // The renderer's depths are linear, so a wide range costs no precision.
    const float scale = getCameraScale();
    const float nearPlane =
        nearPlaneAtUnit * unitOf(radiusCache().getSmallestObjectRadius() * scale);
    const float farPlane = farPlaneAtUnit * getNavigationUnit();
    Configuration* configuration = Configuration::getInstance();
    MyGeomkit::viewFrustum frustum = configuration->getViewFrustum();
    if (frustum.nearPlane == nearPlane && frustum.farPlane == farPlane)
    {
        return;
    }
    frustum.nearPlane = nearPlane;
    frustum.farPlane = farPlane;
    configuration->setViewFrustum(frustum);
}

bool ViewFraming::isInView(const Sphere& sphere)
{
    if (sphere.isEmpty())
    {
        return true;
    }
    float matrix[16];
    Scene::getInstance()->getTransformationMatrix(matrix);
    const float in[4] = {sphere.centre.x, sphere.centre.y, sphere.centre.z, 1.0f};
    float out[4];
    MtrMultVector4f(matrix, in, out);
    const float radius = sphere.radius * getCameraScale();
    // The camera looks down -z; the ball must reach into the view cone.
    const float depth = -out[2];
    if (depth + radius <= 0.0f)
    {
        return false;
    }
    const MyGeomkit::viewFrustum frustum = Configuration::getInstance()->getViewFrustum();
    const float tanHalfHeight =
        std::tan(0.5f * frustum.fieldOfView * static_cast<float>(M_PI) / 180.0f);
    const float tanHalfWidth = tanHalfHeight * frustum.aspectRatio;
    const float reach = std::max(depth, 0.0f);
    return std::fabs(out[0]) <= reach * tanHalfWidth + radius &&
           std::fabs(out[1]) <= reach * tanHalfHeight + radius;
}

void ViewFraming::goHome(bool emitSignal)
{
    Scene* scene = Scene::getInstance();
    // The home position is made for the sample scene's size; others see it from as far in
    // proportion to theirs, and a scene it does not show is framed from its direction.
    scene->setCameraPosition(Configuration::getInstance()->getHomePosition(), false);
    float translation[16];
    scene->getTranslationMatrix(translation);
    const float unit = getNavigationUnit();
    scene->setTranslation(translation[12] * unit, translation[13] * unit, translation[14] * unit,
                          false);
    if (!isInView(getVisibleBoundingSphere()))
    {
        frameVisibleObjects(false);
    }
    fitClipPlanes();
    if (emitSignal)
    {
        scene->setCameraPosition(scene->getCameraPosition(), true);
    }
}
