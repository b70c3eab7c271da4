/*
 * Tests surface markers against a real rendering: two plates in one object, one partly covering
 * the other, and the marker manager drawing on the renderer's widget. A marker is pinned to a
 * surfel, and its place and visibility follow from where that surfel lands in the picture.
 * Toggling draws or erases a marker in an overlay, whose changed pixels the tests count. The scene
 * has to be rendered before markers are toggled or surfels are picked, so SetUp() ends with a
 * render.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "RenderedScene.h"
#include "markers/Marker3D.h"
#include "markers/MarkerManager.h"
#include "markers/MarkerUtils.h"

namespace
{

// The real renderer, a plate in front of another within one object, and the marker manager on
// the render widget.
class Marker3DTest : public RenderedScene
{
protected:
    // The base fixture comes first because the plates and the manager need its scene and renderer.
    // The manager is then told of the renderer by hand, which gives it the widget to draw on.
    void SetUp() override
    {
        RenderedScene::SetUp();
        object = addPlate("plates", 0, 0, plateZ, 40, 4, qRgb(200, 40, 40));
        // A second plate behind, reaching out to the right beyond the first.
        fillPlate(object, 20, 0, plateZ - 200, 40, 4, qRgb(40, 40, 200));
        manager = MarkerManager::getInstance();
        manager->handleMainRendererChanged();
        render();
    }
    // Torn down in reverse order: the manager goes while the scene and widget it refers to still
    // exist.
    void TearDown() override
    {
        MarkerManager::destroyInstance();
        RenderedScene::TearDown();
    }

    // The object's surfel nearest to the point given in camera coordinates.
    SurfelInterface* surfelAt(Vector3D camera)
    {
        // Only z is converted to object coordinates; x and y are taken over unchanged.
        const Vector3D target(camera.x, camera.y, objectZ(camera.z));
        SurfelCollection* surfels = object->getSurfelCollection();
        SurfelInterface* best = surfels->getFirstSurfel();
        // A plain linear search in which the first of several equally near surfels wins. The
        // collection itself holds the place of the scan, as getNextSurfel() takes no argument, so
        // don't start another scan inside this loop.
        for (SurfelInterface* s = best; s != nullptr; s = surfels->getNextSurfel())
        {
            if ((s->getPosition() - target).getLength() <
                (best->getPosition() - target).getLength())
            {
                best = s;
            }
        }
        return best;
    }

    Object* object = nullptr;
    MarkerManager* manager = nullptr;
};

} // namespace

TEST_F(Marker3DTest, AMarkerOnAHiddenSurfelIsNotDrawnButKept)
{
    ASSERT_EQ(manager->getWidget3D(), main->getRendererWidget());
    // Both markers sit at x = y = 0 and differ only in depth; this one lies 200 behind the front
    // plate, which covers it.
    Marker3D* hidden =
        new Marker3D(surfelAt(Vector3D(0, 0, plateZ - 200)), false, 1, MarkerInterface::CIRCLE);
    Marker3D* seen =
        new Marker3D(surfelAt(Vector3D(0, 0, plateZ)), false, 2, MarkerInterface::CIRCLE);
    manager->addFittingConstraint3D(hidden);
    manager->addFittingConstraint3D(seen);
    hidden->togglePainting(manager->getWidget3D());
    EXPECT_EQ(overlayPixels(), 0);
    // A larger depth value means nearer to the viewer.
    EXPECT_LT(hidden->getDepth(), seen->getDepth());
    EXPECT_EQ(manager->getFittingConstraints3D()->size(), 2);
    seen->togglePainting(manager->getWidget3D());
    EXPECT_GT(overlayPixels(), 20);
    // Both project to the middle of the picture.
    EXPECT_EQ(hidden->getPosition(nullptr), seen->getPosition(nullptr));
    seen->togglePainting(manager->getWidget3D());
    EXPECT_EQ(overlayPixels(), 0);
}

TEST_F(Marker3DTest, ADraggedMarkerIsNotDrawnByTheToggle)
{
    Marker3D* marker =
        new Marker3D(surfelAt(Vector3D(0, 0, plateZ)), false, 1, MarkerInterface::CIRCLE);
    manager->addFittingConstraint3D(marker);
    marker->setDragged(true);
    // Skips the dragged marker but would draw any other in the list.
    manager->toggleAllFittingConstraint3DVisualization();
    EXPECT_EQ(overlayPixels(), 0);
}

TEST_F(Marker3DTest, PickingASurfelFindsOnlyTheActiveObjectInsideTheViewport)
{
    const Vector2D centre = pixelOf(Vector3D(0, 0, plateZ));
    const QPoint middle(static_cast<int>(centre.x), static_cast<int>(centre.y));
    // The middle of the front plate belongs to the active object, so the pick has to return one of
    // its own surfels.
    SurfelInterface* picked = MarkerUtils::getClosestSurfel(middle);
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(object->getSurfelCollection()->contains(picked));
    EXPECT_EQ(MarkerUtils::getClosestSurfel(QPoint(-1, 5)), nullptr);
    // Pixel columns run from 0 to viewSize - 1, so viewSize is the first one outside.
    EXPECT_EQ(MarkerUtils::getClosestSurfel(QPoint(viewSize, 5)), nullptr);
    EXPECT_EQ(MarkerUtils::getClosestSurfel(QPoint(2, 2)), nullptr); // nothing drawn there

    // Another object in front takes the pixel.
    addPlate("cover", 0, 0, plateZ + 100, 10, 2, qRgb(0, 200, 0), false);
    render();
    // The pick doesn't reach through the cover to the active object's plate behind it; a pixel
    // owned by another object gives null.
    EXPECT_EQ(MarkerUtils::getClosestSurfel(middle), nullptr);
}

TEST_F(Marker3DTest, MovingAMarkerPinsTheSurfelUnderTheMouse)
{
    Marker3D* marker =
        new Marker3D(surfelAt(Vector3D(-20, 0, plateZ)), true, 1, MarkerInterface::CIRCLE);
    manager->addFittingConstraint3D(marker);
    manager->toggleAllFittingConstraint3DVisualization();
    const Vector2D target = pixelOf(Vector3D(20, 20, plateZ));
    const QPoint to(static_cast<int>(target.x), static_cast<int>(target.y));
    marker->setDragged(true);
    ASSERT_TRUE(marker->moveTo(to, manager->getWidget3D()));
    // Surfels are spaced out, so the one picked need only be near the target: within 4 units on
    // the object, and with a squared distance of at most 8 on the screen, which is just under 3
    // pixels.
    EXPECT_LT((marker->getSurfel()->getPosition() - Vector3D(20, 20, objectZ(plateZ))).getLength(),
              4.0f);
    EXPECT_LE(MarkerUtils::squaredDistance(marker->getPosition(nullptr), to), 8);
    // Drawn once, at the new place only: erasing it there leaves nothing.
    marker->setDragged(false);
    marker->togglePainting(manager->getWidget3D());
    EXPECT_EQ(overlayPixels(), 0);
    // Draws the marker again, so that the failing move below has something to erase.
    marker->togglePainting(manager->getWidget3D());
    // No surfel lies under this pixel: the move fails, the marker loses its surfel and its drawing
    // is removed.
    EXPECT_FALSE(marker->moveTo(QPoint(2, 2), manager->getWidget3D()));
    EXPECT_EQ(marker->getSurfel(), nullptr);
    EXPECT_EQ(overlayPixels(), 0);
}

TEST_F(Marker3DTest, RemovingTheActiveObjectDropsItsMarkersWithoutDrawingThem)
{
    manager->addFittingConstraint3D(
        new Marker3D(surfelAt(Vector3D(0, 0, plateZ)), false, 1, MarkerInterface::CIRCLE));
    manager->toggleAllFittingConstraint3DVisualization();
    QSignalSpy changed(manager, &MarkerManager::fittingConstraints3DChanged);
    // The object and its surfels are freed before the scene announces the change.
    Scene::getInstance()->removeObject(object, false);
    // By now the markers' surfel pointers are dangling, so the markers must be dropped without
    // projecting or erasing them through their surfels.
    EXPECT_TRUE(manager->getFittingConstraints3D()->isEmpty());
    EXPECT_EQ(changed.count(), 1);
}
