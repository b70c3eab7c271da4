/*
 * Checks how ViewFraming measures the visible objects and derives from that the navigation unit,
 * the clip planes and a camera position that shows everything. The fixture builds small point
 * objects in the Scene singleton; ViewFraming reads them from there and writes the planes to
 * Configuration. The framing test then projects the points with a Transformer made from the
 * resulting scene matrix and frustum to see whether they land inside the picture. These singletons
 * carry state from test to test, so they are destroyed before and after each one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MatrixFunctions.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "services/ViewFraming.h"

namespace
{

class ViewFramingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Earlier tests in the same process may have left singletons behind; destroying them first
        // makes getInstance start from the defaults.
        Scene::destroyInstance();
        Configuration::destroyInstance();
        scene = Scene::getInstance();
    }
    void TearDown() override
    {
        Scene::destroyInstance();
        Configuration::destroyInstance();
        Transformer::destroySceneTransformer();
    }

    // Builds an object from points in its own coordinates and places it separately, so a test can
    // tell surfel positions from object placement. Surfels and position are set before the scene
    // gets the object.
    Object* addObject(std::initializer_list<Vector3D> points, const Vector3D& position = {})
    {
        Object* object = new Object(QStringLiteral("Points"));
        for (const Vector3D& p : points)
        {
            object->getSurfelCollection()->addSurfel(false)->setPosition(p);
        }
        object->setPosition(position, false);
        scene->addObject(object, true, true);
        return object;
    }

    Scene* scene = nullptr;
};

} // namespace

TEST_F(ViewFramingTest, TheBoundingSphereTakesEachObjectsPlacement)
{
    // A scene without objects gives an empty sphere, not one of radius 0 somewhere.
    EXPECT_TRUE(ViewFraming::getVisibleBoundingSphere().isEmpty());
    addObject({{0, 0, 0}, {2, 0, 0}});
    addObject({{0, 1, 0}, {0, -1, 0}}, {10, 0, 0});
    const ViewFraming::Sphere sphere = ViewFraming::getVisibleBoundingSphere();
    // With its offset the second object has points at (10, 1, 0) and (10, -1, 0). The points then
    // span x from 0 to 10 and y from -1 to 1, with the middle at (5, 0, 0).
    EXPECT_FLOAT_EQ(sphere.centre.x, 5);
    EXPECT_FLOAT_EQ(sphere.centre.y, 0);
    EXPECT_FLOAT_EQ(sphere.centre.z, 0);
    // Each of the corner points (10, 1, 0) and (10, -1, 0) is sqrt(5 * 5 + 1 * 1) away from the
    // centre.
    EXPECT_FLOAT_EQ(sphere.radius, std::sqrt(26.0f));
}

TEST_F(ViewFramingTest, TheNavigationUnitFollowsTheSizeTheCameraSees)
{
    struct Case
    {
        float radius; // of two points on the x axis; 0 for an empty scene
        float cameraScale;
        float unit;
    };
    // The rows fit radius times camera scale over roughly 300, rounded to the nearest power of
    // two: 3000 gives about 10 and so 8, 3 gives about 0.01 and so 1/128, and 300 seen at scale 4
    // gives 4.
    const Case cases[] = {
        {0, 1, 1},
        // The sample scene's size keeps the default steps.
        {320, 1, 1},
        {250, 1, 1},
        {3000, 1, 8},
        {3, 1, 1.0f / 128},
        {0.01f, 1, std::exp2(-15.0f)},
        {300, 4, 4},
        {300, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.radius << " seen at scale " << c.cameraScale);
        scene->reset(true, false);
        if (c.radius > 0)
        {
            // The pair is centred on (50, 7, 0), away from the origin. For a radius of 3 the
            // points are at x = 47 and 53, so measuring from the origin instead of from the centre
            // would give a much larger unit.
            addObject({{-c.radius + 50, 7, 0}, {c.radius + 50, 7, 0}});
        }
        scene->setScale(c.cameraScale, c.cameraScale, c.cameraScale, false);
        EXPECT_FLOAT_EQ(ViewFraming::getNavigationUnit(), c.unit);
        ViewFraming::fitClipPlanes();
        // Both planes scale with the unit, which keeps their ratio at 10000. A unit of 8 gives 80
        // and 800000.
        EXPECT_FLOAT_EQ(Configuration::getInstance()->getViewFrustum().nearPlane, 10 * c.unit);
        EXPECT_FLOAT_EQ(Configuration::getInstance()->getViewFrustum().farPlane, 100000 * c.unit);
    }

    // New surfels change it; moving objects does not, so a drag keeps its step.
    scene->reset(true, false);
    Object* small = addObject({{0, 0, 0}, {6, 0, 0}});
    EXPECT_FLOAT_EQ(ViewFraming::getNavigationUnit(), 1.0f / 128);
    // The points now reach from 0 to 2400, a radius of 1200, which is four times 300.
    small->getSurfelCollection()->addSurfel(true)->setPosition(Vector3D(2400, 0, 0));
    EXPECT_FLOAT_EQ(ViewFraming::getNavigationUnit(), 4);
    // The new object stretches the span to 5000; a radius of 2500 over 300 is about 8.3 and rounds
    // to 8.
    addObject({{0, 0, 0}}, {5000, 0, 0});
    EXPECT_FLOAT_EQ(ViewFraming::getNavigationUnit(), 8);
    // Measured afresh, the span would run from -20000 to 5000, a radius of 12500 and a unit of 32.
    // The unit must stay at 8 instead.
    small->translate(-20000, 0, 0, true);
    EXPECT_FLOAT_EQ(ViewFraming::getNavigationUnit(), 8);
}

TEST_F(ViewFramingTest, FramingLooksAlongTheCurrentDirectionAndShowsEverySurfel)
{
    Configuration::getInstance()->setViewFrustum({30, 1.5f, 10, 100000});
    // A tiny ball far from the origin: framing has to move the camera sideways as well as closer,
    // and the default near plane of 10 would cut the ball off.
    const Vector3D centre(-700, 250, 1200);
    const float radius = 0.05f;
    // The six ends of the ball's axes fix its centre and radius exactly.
    addObject({centre + Vector3D(radius, 0, 0), centre - Vector3D(radius, 0, 0),
               centre + Vector3D(0, radius, 0), centre - Vector3D(0, radius, 0),
               centre + Vector3D(0, 0, radius), centre - Vector3D(0, 0, radius)});
    scene->setRotation(0.7f, 1, 1, 0, false);
    scene->setScale(2, 2, 2, false);
    float rotationBefore[16];
    scene->getRotationMatrix(rotationBefore);

    ASSERT_TRUE(ViewFraming::frameVisibleObjects(true));
    float rotation[16];
    scene->getRotationMatrix(rotation);
    // Compared exactly: framing may move the camera but must not touch the rotation, not even by
    // rounding.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(rotation[i], rotationBefore[i]);
    }
    float matrix[16];
    scene->getTransformationMatrix(matrix);
    const MyGeomkit::viewFrustum frustum = Configuration::getInstance()->getViewFrustum();
    float identity[16];
    MtrUnity4x4f(identity);
    // The frustum and matrix are read after framing, because framing changes both. The 600 by 400
    // viewport matches the aspect ratio of 1.5, and the identity serves as object matrix since the
    // points are already in scene coordinates.
    Transformer transformer(QSize(600, 400), frustum, matrix, identity);

    // The centre lies straight ahead, at the distance where the ball touches the top and bottom.
    const Vector3D seen = transformer.sceneToCamera(centre);
    // The scene scale of 2 makes the ball appear with radius 0.1. A ball touches the planes of a
    // 15 degree half angle at radius / sin(15 degrees), here about 0.386.
    const float distance = 2 * radius / std::sin(15 * 3.14159265f / 180);
    EXPECT_NEAR(seen.x, 0, distance * 0.01f);
    EXPECT_NEAR(seen.y, 0, distance * 0.01f);
    EXPECT_NEAR(seen.z, -distance, distance * 0.01f);
    // The nearest point of the ball is about 0.286 away, so the near plane must have come in from
    // the 10 set above.
    EXPECT_LT(frustum.nearPlane, distance - 2 * radius);
    EXPECT_GT(frustum.farPlane, distance + 2 * radius);
    for (const Vector3D& offset : {Vector3D(radius, 0, 0), Vector3D(0, radius, 0),
                                   Vector3D(0, -radius, 0), Vector3D(0, 0, radius)})
    {
        const Vector2D pixel = transformer.sceneToViewPort(centre + offset);
        // One pixel of slack on each side, because the points at the top and bottom may lie right
        // on the edge.
        EXPECT_GE(pixel.x, -1);
        EXPECT_LE(pixel.x, 601);
        EXPECT_GE(pixel.y, -1);
        EXPECT_LE(pixel.y, 401);
    }

    // Nothing to frame: the camera stays.
    scene->reset(true, false);
    scene->setTranslation(1, 2, 3, false);
    // With an empty scene the call reports false, and the translation set just before must
    // survive.
    EXPECT_FALSE(ViewFraming::frameVisibleObjects(true));
    float t[16];
    scene->getTranslationMatrix(t);
    EXPECT_EQ(t[12], 1);
    EXPECT_EQ(t[14], 3);
}
