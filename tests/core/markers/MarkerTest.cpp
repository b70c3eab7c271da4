/*
 * Tests markers placed on a plain widget, the manager that holds them and the helpers that pick
 * and select them. Positions are fractions of the widget size, and drawing goes into an XOR layer,
 * so drawing the same look twice at the same place erases it. Many tests therefore compare the
 * layer with that of a reference widget on which fresh markers were drawn once. The last two tests
 * pin markers to surfels and change the surfel class or the active object under them.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QWidget>
#include <memory>

#include "BaseSurfel.h"
#include "markers/Marker2D.h"
#include "markers/Marker3D.h"
#include "markers/MarkerManager.h"
#include "markers/MarkerUtils.h"
#include "markers/WidgetOverlay.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "services/Transformer.h"

namespace
{

// The pixels a widget's XOR layer changes.
int drawnPixels(QWidget* w)
{
    // Only the layer is read, not the widget's own picture, so the result doesn't depend on the
    // background.
    const QImage& image = WidgetOverlay::of(w)->getImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            // The mask drops the alpha byte. A colour of zero changes nothing under XOR, so only
            // the other pixels are counted.
            count += (image.pixel(x, y) & 0x00ffffffu) != 0;
        }
    }
    return count;
}

// Compares colours and not just coverage, so a wrong number or selection look is noticed as well.
// The sizes are checked first because the loops use the first image's bounds for both.
bool sameDrawing(QWidget* a, QWidget* b)
{
    const QImage& first = WidgetOverlay::of(a)->getImage();
    const QImage& second = WidgetOverlay::of(b)->getImage();
    if (first.size() != second.size())
    {
        return false;
    }
    for (int y = 0; y < first.height(); ++y)
    {
        for (int x = 0; x < first.width(); ++x)
        {
            if ((first.pixel(x, y) & 0x00ffffffu) != (second.pixel(x, y) & 0x00ffffffu))
            {
                return false;
            }
        }
    }
    return true;
}

// Returns a new marker that the caller must either hand to the manager or delete.
Marker2D* marker2D(float x, float y, unsigned int id, bool selected = false)
{
    return new Marker2D({x, y}, selected, id, MarkerInterface::CIRCLE);
}

class MarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With a view of 200 by 100, fractions turn into whole pixels: (0.5, 0.5) is pixel (100,
        // 50).
        view.resize(200, 100);
        manager = MarkerManager::getInstance();
        manager->setWidget2D(&view);
    }
    // The manager goes first, while the view is still alive, since the view is a member and
    // outlives this call. The singletons are destroyed so that no markers or objects carry over
    // into the next test.
    void TearDown() override
    {
        MarkerManager::destroyInstance();
        Transformer::destroySceneTransformer();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }
    // Three markers across the middle of the view, drawn.
    void addThree()
    {
        for (unsigned int i = 0; i < 3; ++i)
        {
            // The fractions are 0.2, 0.5 and 0.8, which are pixel columns 40, 100 and 160. The
            // marker at index i has the number i + 1.
            manager->addFittingConstraint2D(marker2D(0.2f + 0.3f * i, 0.5f, i + 1));
        }
        // Adding a marker doesn't draw it; this toggle does. A second toggle would erase all three
        // again.
        manager->toggleAllFittingConstraint2DVisualization();
    }

    QWidget view;
    MarkerManager* manager = nullptr;
};

} // namespace

TEST_F(MarkerTest, DrawingAMarkerTwiceErasesIt)
{
    for (MarkerInterface::style style : {MarkerInterface::SQUARE, MarkerInterface::CIRCLE})
    {
        for (bool selected : {false, true})
        {
            // This marker is never given to the manager: togglePainting() needs only the widget to
            // draw on.
            Marker2D marker({0.5f, 0.5f}, selected, 7, style);
            marker.togglePainting(&view);
            EXPECT_GT(drawnPixels(&view), 20);
            marker.togglePainting(&view);
            EXPECT_EQ(drawnPixels(&view), 0);
        }
    }
    // A style of no known look draws nothing.
    Marker2D odd({0.5f, 0.5f}, false, 1, static_cast<MarkerInterface::style>(5));
    odd.togglePainting(&view);
    EXPECT_EQ(drawnPixels(&view), 0);
}

TEST_F(MarkerTest, TheDrawingIsShownOverTheWidgetsOwnPicture)
{
    view.setAutoFillBackground(true);
    view.setStyleSheet(QStringLiteral("background: rgb(30, 60, 90)"));
    // Taken before anything is drawn. The first toggle must change this picture and the second
    // must restore it pixel for pixel.
    const QImage before = view.grab().toImage();
    Marker2D marker({0.5f, 0.5f}, true, 3, MarkerInterface::SQUARE);
    marker.togglePainting(&view);
    EXPECT_NE(view.grab().toImage(), before);
    marker.togglePainting(&view);
    EXPECT_EQ(view.grab().toImage(), before);
}

TEST_F(MarkerTest, PositionsAreRoundedFractionsOfTheWidgetSize)
{
    view.resize(101, 51);
    Marker2D marker({0.5f, 0.5f}, false, 1, MarkerInterface::CIRCLE);
    // 0.5 * 101 = 50.5 and 0.5 * 51 = 25.5 are rounded up; cutting off the fraction would give
    // (50, 25). The click checks below measure the squared distance from (51, 26), which must stay
    // strictly under 8.
    EXPECT_EQ(marker.getPosition(&view), QPoint(51, 26));
    EXPECT_TRUE(marker.isClicked(QPoint(53, 27), &view));  // 4 + 1 < 8
    EXPECT_FALSE(marker.isClicked(QPoint(53, 28), &view)); // 4 + 4 = 8
    EXPECT_FLOAT_EQ(marker.getNormalX(), 0.5f);
}

TEST_F(MarkerTest, PickingFindsAMarkerWithinFivePixelsAndTheLastAddedFirst)
{
    // The first two markers share one place, so only the order of the list decides between them:
    // the later one wins.
    QList<Marker2D*> list = {marker2D(0.5f, 0.5f, 1), marker2D(0.5f, 0.5f, 2),
                             marker2D(0.1f, 0.1f, 3)};
    // (100, 50) is the first two markers' position.
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(104, 50), &list, &view), list[1]);
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(100, 46), &list, &view), list[1]);
    // The squared distance must be below 25. This point is 5 away, which gives exactly 25, and the
    // next gives 3 * 3 + 4 * 4 = 25, so both miss; the distance of 4 above is a hit.
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(105, 50), &list, &view), nullptr);
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(103, 54), &list, &view), nullptr);
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(21, 10), &list, &view), list[2]);
    // A list of Marker2D pointers doesn't convert to a list of interface pointers, so the pointers
    // are copied over. They still refer to the same markers, which lets the result be compared
    // with list[1].
    const QList<MarkerInterface*> generic(list.begin(), list.end());
    EXPECT_EQ(MarkerUtils::pickMarker(QPoint(101, 51), &generic, &view), list[1]);
    // These markers never went to the manager, so the test deletes them itself.
    qDeleteAll(list);
}

TEST_F(MarkerTest, TheNumberOfConstraintsIsTheShorterList)
{
    for (unsigned int i = 1; i <= 4; ++i)
    {
        manager->addFittingConstraint2D(marker2D(0.1f * i, 0.5f, i));
    }
    // The markers have no surfel; counting and listing them doesn't need one.
    QList<Marker3D*> surfaceMarkers = {new Marker3D(nullptr, false, 1, MarkerInterface::CIRCLE),
                                       new Marker3D(nullptr, false, 2, MarkerInterface::CIRCLE)};
    manager->addFittingConstraints3D(&surfaceMarkers);
    // Four markers on the widget and two on the surface make two pairs.
    EXPECT_EQ(manager->getMinimumFittingConstraintListCount(), 2u);
    // The manager takes over the pointers themselves, in their order, so the markers must not be
    // deleted through the local list.
    EXPECT_EQ(manager->getFittingConstraints3D()->at(1), surfaceMarkers[1]);
}

TEST_F(MarkerTest, RemovingTheSecondOfThreeRenumbersTheThirdInTheListAndTheDrawing)
{
    addThree();
    QList<Marker2D*>* list = manager->getFittingConstraints2D();
    // Selects the middle marker and redraws it in its selected look, so the removal has to erase
    // that look and not the plain one.
    MarkerUtils::toggleSelection(list->at(1), &view);
    QSignalSpy changed(manager, &MarkerManager::fittingConstraints2DChanged);
    manager->removeSelectedFittingConstraints2D();
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0)->getID(), 1u);
    EXPECT_EQ(list->at(1)->getID(), 2u);
    // The marker now numbered 2 is the former third one, still at 0.2 + 0.3 * 2 = 0.8.
    EXPECT_FLOAT_EQ(list->at(1)->getNormalX(), 0.8f);
    ASSERT_EQ(changed.count(), 1);
    // The signal carries the address of the manager's own list, so a receiver sees later changes
    // through it too.
    EXPECT_EQ(changed.at(0).at(0).value<const QList<Marker2D*>*>(), list);

    // The view shows what two fresh markers numbered 1 and 2 would show.
    QWidget reference;
    // Positions scale with the widget, and sameDrawing() rejects layers of different size, so the
    // sizes must match.
    reference.resize(view.size());
    // The temporary marker is gone after this statement, but its pixels stay: destroying a marker
    // doesn't erase it. The number is part of the drawing, so a view still showing a 3 would
    // differ from this reference.
    Marker2D(MyGeomkit::textureCoordinate{0.2f, 0.5f}, false, 1, MarkerInterface::CIRCLE)
        .togglePainting(&reference);
    Marker2D(MyGeomkit::textureCoordinate{0.8f, 0.5f}, false, 2, MarkerInterface::CIRCLE)
        .togglePainting(&reference);
    EXPECT_TRUE(sameDrawing(&view, &reference));

    // Removing one directly renumbers as well.
    manager->removeFittingConstraint2D(list->at(0));
    ASSERT_EQ(list->size(), 1);
    // The one left was number 2 a moment ago.
    EXPECT_EQ(list->at(0)->getID(), 1u);
}

TEST_F(MarkerTest, RemovingSelectedMarkersWithoutAnySelectedChangesNothing)
{
    addThree();
    QSignalSpy changed(manager, &MarkerManager::fittingConstraints2DChanged);
    manager->removeSelectedFittingConstraints2D();
    EXPECT_EQ(manager->getFittingConstraints2D()->size(), 3);
    // An unchanged list sends no signal.
    EXPECT_EQ(changed.count(), 0);
    // Lives on the stack and isn't in the list, so the removal must leave it alone; deleting it
    // would be undefined behaviour.
    Marker2D stranger({0.5f, 0.5f}, false, 9, MarkerInterface::CIRCLE);
    manager->removeFittingConstraint2D(&stranger);
    EXPECT_EQ(manager->getFittingConstraints2D()->size(), 3);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(MarkerTest, RemovingAllErasesThem)
{
    addThree();
    // Makes sure something is drawn, as otherwise the zero further down would prove nothing.
    EXPECT_GT(drawnPixels(&view), 0);
    QSignalSpy changed(manager, &MarkerManager::fittingConstraints2DChanged);
    manager->removeAllFittingConstraints2D();
    EXPECT_TRUE(manager->getFittingConstraints2D()->isEmpty());
    EXPECT_EQ(drawnPixels(&view), 0);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MarkerTest, SelectingAllRedrawsOnlyTheMarkersThatChange)
{
    addThree();
    QList<Marker2D*>* list = manager->getFittingConstraints2D();
    // The third marker is already selected when selectAll() runs. Were it toggled like the other
    // two, it would end up deselected and the picture would differ from the reference.
    MarkerUtils::toggleSelection(list->at(2), &view);
    MarkerUtils::selectAll(list, &view);
    QWidget reference;
    reference.resize(view.size());
    for (unsigned int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(list->at(i)->isSelected());
        Marker2D(MyGeomkit::textureCoordinate{0.2f + 0.3f * i, 0.5f}, true, i + 1,
                 MarkerInterface::CIRCLE)
            .togglePainting(&reference);
    }
    EXPECT_TRUE(sameDrawing(&view, &reference));
    MarkerUtils::deselectAll(list, &view);
    // This toggle leaves a blank layer only if deselectAll() has redrawn each marker in its plain
    // look. XOR with a different look would leave pixels behind.
    manager->toggleAllFittingConstraint2DVisualization();
    EXPECT_EQ(drawnPixels(&view), 0);
}

TEST_F(MarkerTest, AMarkerMovedOutOfItsWidgetIsInvalidAndErased)
{
    Marker2D* marker = marker2D(0.5f, 0.5f, 1);
    manager->addFittingConstraint2D(marker);
    manager->toggleAllFittingConstraint2DVisualization();
    // (50, 25) in a view of 200 by 100 becomes the fractions (0.25, 0.25).
    EXPECT_TRUE(marker->moveTo(QPoint(50, 25), &view));
    EXPECT_FLOAT_EQ(marker->getNormalX(), 0.25f);
    EXPECT_FLOAT_EQ(marker->getNormalY(), 0.25f);
    EXPECT_TRUE(marker->isDrawn());
    QWidget reference;
    reference.resize(view.size());
    Marker2D(MyGeomkit::textureCoordinate{0.25f, 0.25f}, false, 1, MarkerInterface::CIRCLE)
        .togglePainting(&reference);
    // Equal layers also show that nothing was left at the old place in the middle.
    EXPECT_TRUE(sameDrawing(&view, &reference));
    // Column 250 lies beyond the width of 200: the move fails and the marker is erased, not
    // clipped to the edge.
    EXPECT_FALSE(marker->moveTo(QPoint(250, 25), &view));
    EXPECT_FALSE(marker->isDrawn());
    EXPECT_EQ(drawnPixels(&view), 0);
}

TEST_F(MarkerTest, ADestroyedWidgetIsForgotten)
{
    auto other = std::make_unique<QWidget>();
    other->resize(50, 50);
    manager->setWidget2D(other.get());
    manager->addFittingConstraint2D(marker2D(0.5f, 0.5f, 1));
    // Destroys the widget while the manager still refers to it and holds a marker for it. The
    // manager must drop the pointer by itself, without another setWidget2D().
    other.reset();
    EXPECT_EQ(manager->getWidget2D(), nullptr);
    // Drawing, selecting and removing all have to cope with a null widget from here on.
    manager->toggleAllFittingConstraint2DVisualization();
    MarkerUtils::toggleSelection(manager->getFittingConstraints2D()->at(0), nullptr);
    manager->removeAllFittingConstraints2D();
}

TEST_F(MarkerTest, AResizedViewShowsItsMarkersAtTheirNewPlaces)
{
    // A hidden widget hears of its new size only when it is shown.
    view.show();
    addThree();
    // No marker call follows, so the redraw must come from the resize itself. The first marker
    // moves from pixel (40, 50) to (60, 75); its old drawing has to vanish for the layers to
    // match.
    view.resize(300, 150);
    QWidget reference;
    reference.resize(300, 150);
    for (unsigned int i = 0; i < 3; ++i)
    {
        Marker2D(MyGeomkit::textureCoordinate{0.2f + 0.3f * i, 0.5f}, false, i + 1,
                 MarkerInterface::CIRCLE)
            .togglePainting(&reference);
    }
    EXPECT_TRUE(sameDrawing(&view, &reference));
}

TEST_F(MarkerTest, SurfaceMarkersFollowTheirSurfelsThroughAChangeOfSurfelClass)
{
    Object* object = new Object("o");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(BaseSurfel::PROPERTY_DESCRIPTOR);
    // An extra surfel ahead of the pinned one, so a marker moved to the first surfel of the
    // changed collection would be at the wrong place.
    collection->addSurfel(false);
    SurfelInterface* pinned = collection->addSurfel(false);
    pinned->setPosition(Vector3D(1, 2, 3));
    Scene::getInstance()->addObject(object, true, false);
    manager->addFittingConstraint3D(new Marker3D(pinned, false, 1, MarkerInterface::CIRCLE));
    EXPECT_EQ(manager->getMarker3D(pinned), manager->getFittingConstraints3D()->at(0));

    collection->setPropertyDescriptor(SurfelInterface::TEXTURE_COORDINATE);
    // After the change of class, pinned may no longer point to a live surfel. The marker is asked
    // for its surfel anew, and the old pointer isn't used again.
    SurfelInterface* follower = manager->getFittingConstraints3D()->at(0)->getSurfel();
    EXPECT_TRUE(collection->contains(follower));
    // The position tells that the marker follows the counterpart of its old surfel and not just
    // some member of the collection.
    EXPECT_EQ(follower->getPosition(), Vector3D(1, 2, 3));
}

TEST_F(MarkerTest, SurfaceMarkersGoWhenTheActiveObjectChanges)
{
    Object* first = new Object("first");
    SurfelInterface* surfel = first->getSurfelCollection()->addSurfel(false);
    Scene::getInstance()->addObject(first, true, false);
    Scene::getInstance()->addObject(new Object("second"), false, false);
    manager->addFittingConstraint3D(new Marker3D(surfel, true, 1, MarkerInterface::CIRCLE));
    manager->addFittingConstraint2D(marker2D(0.5f, 0.5f, 1));
    QSignalSpy changed(manager, &MarkerManager::fittingConstraints3DChanged);
    Scene::getInstance()->setActiveObject(QStringLiteral("second"), false);
    EXPECT_TRUE(manager->getFittingConstraints3D()->isEmpty());
    // A marker on the widget depends on no surfel, so it survives the change of object.
    EXPECT_EQ(manager->getFittingConstraints2D()->size(), 1);
    // Dropping the surface markers is announced once.
    EXPECT_EQ(changed.count(), 1);
}
