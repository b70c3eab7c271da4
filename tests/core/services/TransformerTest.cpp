/*
 * Checks Transformer's mapping between object, scene, camera and viewport coordinates against
 * hand-computed values and against its own inverse methods. Points go through the object matrix,
 * then the scene matrix, then the perspective projection; the back conversions need a camera depth
 * as well, because a pixel doesn't hold one. Vectors take a separate path that keeps normals
 * perpendicular to surfaces under unequal scaling. The last test uses the shared scene
 * transformer, which draws on the Configuration and Scene singletons, and so it destroys these
 * when done.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MatrixFunctions.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "services/Transformer.h"

namespace
{

// Compares component by component with an absolute tolerance, so callers with large coordinates or
// a lossy round trip must pass a wider one.
void expectNear(const Vector3D& a, const Vector3D& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Vertical field of view in degrees, aspect ratio, near plane and far plane, in that order.
const MyGeomkit::viewFrustum defaultFrustum{30, 1, 10, 100000};

// A scene matrix with rotation, scale and translation, and an object matrix likewise.
void makeMatrices(float* scene, float* object)
{
    float rotation[16];
    MtrCreateRotation4x4fc(0.4f, 0, 1, 0, rotation);
    float scaleTranslation[16];
    MtrUnity4x4f(scaleTranslation);
    // Elements 0, 5 and 10 are the diagonal scale and 12 to 14 the translation, so this one scales
    // evenly by 2 and shifts by -1000 in z.
    scaleTranslation[0] = scaleTranslation[5] = scaleTranslation[10] = 2;
    scaleTranslation[14] = -1000;
    MtrMult4x4f(scaleTranslation, rotation, scene);

    MtrCreateRotation4x4fc(1.1f, 1, 1, 0, rotation);
    MtrUnity4x4f(scaleTranslation);
    // The three scales differ on purpose: only unequal scaling shows whether normals are converted
    // differently from points.
    scaleTranslation[0] = 3;
    scaleTranslation[5] = 0.5f;
    scaleTranslation[10] = 1;
    scaleTranslation[12] = 10;
    scaleTranslation[13] = -4;
    MtrMult4x4f(scaleTranslation, rotation, object);
}

} // namespace

TEST(Transformer, ViewportMappingOfThe30DegreeFrustum)
{
    float identity[16];
    MtrUnity4x4f(identity);
    Transformer t(QSize(400, 400), defaultFrustum, identity, identity);
    // Height of the view window at distance 1: half of 30 degrees is 15, and 2 * tan(15 degrees)
    // is 0.5359. The 400 pixels of the viewport spread over that height give 400 / 0.5359 = 746.4
    // pixels per unit.
    const float h = 2 * std::tan(15 * 3.14159265f / 180);
    EXPECT_NEAR(h, 0.5359f, 1e-4f);
    const Vector2D centre = t.cameraToViewPort(Vector3D(0, 0, -1));
    EXPECT_NEAR(centre.x, 200, 1e-3f);
    EXPECT_NEAR(centre.y, 200, 1e-3f);
    // The upper edge of the window lands on pixel row 0, so camera y points up while viewport y
    // counts down.
    const Vector2D top = t.cameraToViewPort(Vector3D(0, h / 2, -1));
    EXPECT_NEAR(top.y, 0, 1e-3f);
    // One pixel is 1/746.4 of the view window at distance 1.
    const Vector2D right = t.cameraToViewPort(Vector3D(1.0f / 746.4f, 0, -1));
    EXPECT_NEAR(right.x, 201, 1e-2f);
    // Farther points move toward the centre.
    EXPECT_NEAR(t.cameraToViewPort(Vector3D(0, h / 2, -2)).y, 100, 1e-3f);

    // A wider aspect ratio shrinks the horizontal scale.
    t.setViewFrustum({30, 2, 10, 100000});
    // With twice the aspect ratio the same 400 pixels span twice the width, so the offset that
    // gave one pixel now gives half of one: 200.5.
    EXPECT_NEAR(t.cameraToViewPort(Vector3D(1.0f / 746.4f, 0, -1)).x, 200.5f, 1e-2f);
    t.setViewPortSize(QSize(800, 400));
    EXPECT_EQ(t.getViewPortSize(), QSize(800, 400));
    // A point straight ahead stays in the middle at whatever distance, and the middle follows the
    // new width: 800 / 2 = 400.
    EXPECT_NEAR(t.cameraToViewPort(Vector3D(0, 0, -5)).x, 400, 1e-3f);
}

TEST(Transformer, ViewportAndCameraAreInverse)
{
    float identity[16];
    MtrUnity4x4f(identity);
    Transformer t(QSize(640, 480), {45, 640.0f / 480.0f, 1, 1000}, identity, identity);
    // The last point has a positive z and lies behind the camera; the mapping is plain arithmetic
    // there too and must still be reversible.
    const Vector3D points[] = {{0, 0, -1}, {3, -2, -50}, {-0.1f, 0.2f, -0.5f}, {5, 5, 10}};
    for (const Vector3D& p : points)
    {
        // Projection drops the depth, so the original z is handed back to recover x and y.
        const Vector3D back = t.viewPortToCamera(t.cameraToViewPort(p), p.z);
        // A fixed error in pixels grows with distance once it is turned back into camera units, so
        // the tolerance is scaled by |z|: 0.05 at z = -50.
        expectNear(back, p, 1e-3f * std::fabs(p.z));
    }
}

TEST(Transformer, PointChainsUseTheSceneAndObjectMatrices)
{
    float scene[16], object[16];
    makeMatrices(scene, object);
    Transformer t(QSize(400, 400), defaultFrustum, scene, object);
    const Vector3D p(1, 2, 3);

    // The fourth component is 1 so that the translations apply. The expected values come from
    // multiplying by the object matrix first and by the scene matrix second.
    const float v[4] = {p.x, p.y, p.z, 1};
    float inScene[4], inCamera[4];
    MtrMultVector4f(object, v, inScene);
    MtrMultVector4f(scene, inScene, inCamera);
    expectNear(t.objectToScene(p), Vector3D(inScene[0], inScene[1], inScene[2]));
    expectNear(t.objectToCamera(p), Vector3D(inCamera[0], inCamera[1], inCamera[2]));
    expectNear(t.sceneToCamera(t.objectToScene(p)), t.objectToCamera(p));
    expectNear(t.sceneToObject(t.objectToScene(p)), p);
    expectNear(t.cameraToScene(t.sceneToCamera(p)), p);
    expectNear(t.cameraToObject(t.objectToCamera(p)), p);

    const Vector2D pixel = t.objectToViewPort(p);
    const float depth = t.objectToCamera(p).z;
    // This round trip passes through pixels and two inverse matrices, which costs float precision,
    // hence the tenfold tolerance.
    expectNear(t.viewPortToObject(pixel, depth), p, 1e-2f);
    expectNear(t.viewPortToScene(t.sceneToViewPort(p), t.sceneToCamera(p).z), p, 1e-2f);

    float copy[16];
    // The getters fill an array owned by the caller; one translation element of each is enough to
    // tell the two matrices apart.
    t.getSceneTransformationMatrix(copy);
    EXPECT_EQ(copy[14], scene[14]);
    t.getObjectTransformationMatrix(copy);
    EXPECT_EQ(copy[12], object[12]);
}

TEST(Transformer, NormalsStayPerpendicularToTransformedSurfaces)
{
    float scene[16], object[16];
    makeMatrices(scene, object);
    Transformer t(QSize(400, 400), defaultFrustum, scene, object);
    // A tangent direction of a surface, and its normal.
    const Vector3D origin(0, 0, 0), tangent(1, 1, 0), normal(1, -1, 0.5f);
    // Guards the test's own input: 1 * 1 + 1 * (-1) + 0 * 0.5 = 0. Without a perpendicular pair to
    // start with, the checks below would mean nothing.
    ASSERT_NEAR(Vector3D::dotProduct(tangent, normal), 0, 1e-6f);

    // Subtracting the image of the origin cancels the translation and leaves the transformed
    // direction.
    const Vector3D tangentScene = t.objectToScene(tangent) - t.objectToScene(origin);
    // Scales of 3, 0.5 and 1 alone would turn the tangent into (3, 0.5, 0) and, applied to the
    // normal in the same way, give (3, -0.5, 0.5), whose product is 8.75. Dividing the normal by
    // the scales gives (1/3, -2, 0.5) and a product of 0.
    EXPECT_NEAR(Vector3D::dotProduct(tangentScene, t.objectToSceneVector(normal)), 0, 1e-4f);
    const Vector3D tangentCamera = t.objectToCamera(tangent) - t.objectToCamera(origin);
    EXPECT_NEAR(Vector3D::dotProduct(tangentCamera, t.objectToCameraVector(normal)), 0, 1e-3f);
    expectNear(t.objectToCameraVector(normal),
               t.sceneToCameraVector(t.objectToSceneVector(normal)));

    // The back conversions undo the forward ones up to scale for rotations and scalings.
    float rotationOnly[16];
    MtrCreateRotation4x4fc(0.3f, 0, 0, 1, rotationOnly);
    Transformer r(QSize(400, 400), defaultFrustum, rotationOnly, rotationOnly);
    expectNear(r.cameraToObjectVector(r.objectToCameraVector(normal)), normal);
    expectNear(r.sceneToObjectVector(r.objectToSceneVector(normal)), normal);
    expectNear(r.cameraToSceneVector(r.sceneToCameraVector(normal)), normal);
}

TEST(Transformer, SceneTransformerFollowsTheSettingsAndTheActiveObject)
{
    // The size goes to Configuration, not to the transformer, which has to pick it up from there.
    Configuration::getInstance()->setViewPortSize(QSize(512, 256));
    Object* object = new Object("o");
    object->setPosition(5, 0, 0, false);
    Scene::getInstance()->addObject(object, true, false);
    Transformer* t = Transformer::getSceneTransformer();
    EXPECT_EQ(Transformer::getSceneTransformer(), t);
    EXPECT_EQ(t->getViewPortSize(), QSize(512, 256));
    // Object at x = 5, camera 1000 units back.
    expectNear(t->objectToCamera(Vector3D(0, 0, 0)), Vector3D(5, 0, -1000));
    Transformer::destroySceneTransformer();

    // Destroying the scene drops the object with its offset of 5, so the fresh transformer must
    // show only the default camera distance of 1000.
    Scene::destroyInstance();
    Transformer* fresh = Transformer::getSceneTransformer();
    expectNear(fresh->objectToCamera(Vector3D(0, 0, 0)), Vector3D(0, 0, -1000));
    Transformer::destroySceneTransformer();
    Scene::destroyInstance();
    Configuration::destroyInstance();
}
