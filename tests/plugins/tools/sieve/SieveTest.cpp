#include <gtest/gtest.h>

#include <algorithm>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QUndoStack>
#include <cmath>

#include "RenderedScene.h"
#include "Sieve.h"
#include "ToolMouseEvents.h"
#include "model/EditHistory.h"
#include "model/EditTransaction.h"

namespace
{

const QRgb plateColour = 0xff50a0c0u;
const QRgb outlierColour = 0xffff2010u;

} // namespace

// A plate of one colour, 200 units square, seen in the middle of the picture, and the filter
// tool selected on it with its default 64 × 64 buffer: the tool covers 128 units around the
// cursor.
class SieveTest : public RenderedScene
{
protected:
    void SetUp() override
    {
        RenderedScene::SetUp();
        plate = addPlate("plate", 0.0f, 0.0f, plateZ, 100.0f, 2.0f, plateColour);
    }
    void TearDown() override
    {
        sieve.deselectTool();
        EditHistory::destroyInstance();
        RenderedScene::TearDown();
    }

    // Renders the scene and selects the tool, which then hears the main widget's repaints as
    // under the tool manager.
    void select()
    {
        render();
        sieve.selectTool();
        // The cases are measured for a tool as wide, in camera units, as its buffer in pixels.
        const QSize size = sieve.getFilterConfigurationWidget()->getBufferSize();
        sieve.getMapper()->setToolShape(float(size.width()), float(size.height()),
                                        float(std::min(size.width(), size.height())));
        QObject::connect(main, &RendererInterface::rendererWidgetRepainted, &sieve,
                         &Sieve::handleRendererWidgetRepainted);
    }

    // The surfel nearest to (x, y) in object coordinates.
    SurfelInterface* surfelAt(float x, float y)
    {
        SurfelCollection* collection = plate->getSurfelCollection();
        SurfelInterface* nearest = nullptr;
        float best = 1e30f;
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            const Vector3D d = s->getPosition() - Vector3D(x, y, s->getPosition().z);
            if (d.getSquaredLength() < best)
            {
                best = d.getSquaredLength();
                nearest = s;
            }
        }
        return nearest;
    }

    int surfelsOfColour(QRgb colour)
    {
        int count = 0;
        SurfelCollection* collection = plate->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            count += s->getDiffuseColor() == colour;
        }
        return count;
    }

    void hover(QPointF position)
    {
        sendMouseEvent(sieve, QEvent::MouseMove, position, Qt::NoButton, {});
    }
    void press(QPointF position)
    {
        sendMouseEvent(sieve, QEvent::MouseButtonPress, position, Qt::LeftButton, Qt::LeftButton);
    }
    void drag(QPointF position)
    {
        sendMouseEvent(sieve, QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
    }
    void release(QPointF position)
    {
        sendMouseEvent(sieve, QEvent::MouseButtonRelease, position, Qt::LeftButton, {});
    }

    const QPointF centre{viewSize / 2 + 0.5, viewSize / 2 + 0.5};
    Object* plate = nullptr;
    Sieve sieve;
};

TEST_F(SieveTest, AUniformPatchKeepsItsColour)
{
    const int all = int(plate->getSurfelCollection()->getNofSurfels());
    select();
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    hover(centre);
    ASSERT_TRUE(sieve.isCursorReady());
    press(centre);
    release(centre);
    EXPECT_EQ(surfelsOfColour(plateColour), all);
    // Nothing changed, so there is nothing to announce or undo.
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 0);
}

TEST_F(SieveTest, OutliersUnderTheToolTakeTheirNeighboursColourAndOthersStay)
{
    SurfelInterface* inside = surfelAt(0.0f, 0.0f);
    SurfelInterface* alsoInside = surfelAt(30.0f, -20.0f);
    SurfelInterface* outside = surfelAt(90.0f, 90.0f);
    for (SurfelInterface* surfel : {inside, alsoInside, outside})
    {
        Scene::getInstance()->setSurfelDiffuseColor(surfel, outlierColour, false);
    }
    select();
    hover(centre);
    press(centre);
    release(centre);
    EXPECT_EQ(inside->getDiffuseColor(), plateColour);
    EXPECT_EQ(alsoInside->getDiffuseColor(), plateColour);
    EXPECT_EQ(outside->getDiffuseColor(), outlierColour);
    // The picture shows the change without a new frame.
    const Vector2D seen = pixelOf(Vector3D(0.0f, 0.0f, plateZ));
    const QRgb shown = main->getFrameBuffer()->getColor(int(seen.x), int(seen.y));
    EXPECT_EQ(qRed(shown), qRed(plateColour));
    EXPECT_EQ(qGreen(shown), qGreen(plateColour));
}

TEST_F(SieveTest, FiltersOnlyOverTheActiveObject)
{
    Object* other = addPlate("other", 0.0f, 0.0f, plateZ + 10.0f, 20.0f, 2.0f, 0xff2050a0u, false);
    ASSERT_NE(other, Scene::getInstance()->getActiveObject());
    select();
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    for (QPointF position : {centre, QPointF(1.5, 1.5)})
    {
        SCOPED_TRACE(position.x());
        hover(position);
        EXPECT_FALSE(sieve.isCursorReady());
        press(position);
        release(position);
    }
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(SieveTest, ADragFiltersAtEveryMoveAndKeepsTheOutlineUntilDeselected)
{
    select();
    QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
    // An outlier planted under the tool again before every step is filtered away by each.
    SurfelInterface* planted = surfelAt(0.0f, 0.0f);
    Scene::getInstance()->setSurfelDiffuseColor(planted, outlierColour, false);
    hover(centre);
    press(centre);
    for (int step = 1; step <= 3; ++step)
    {
        EXPECT_EQ(planted->getDiffuseColor(), plateColour);
        Scene::getInstance()->setSurfelDiffuseColor(planted, outlierColour, false);
        drag(centre + QPointF(4.0 * step, 0.0));
    }
    EXPECT_EQ(planted->getDiffuseColor(), plateColour);
    EXPECT_EQ(modified.count(), 4);
    // Every step shows a new frame; the outline must be back over it.
    EXPECT_GT(outlinePixels(main), 50);
    release(centre + QPointF(12.0, 0.0));
    sieve.deselectTool();
    EXPECT_EQ(outlinePixels(main), 0);
}

// The outline goes when the mouse leaves the view and when the scene changes under it (an edit
// of another tool, an undo, a file closed); the next move brings it back.
TEST_F(SieveTest, TheOutlineGoesWhenTheMouseLeavesOrTheSceneChanges)
{
    select();
    const auto shownAgain = [this]
    {
        hover(centre + QPointF(1.0, 0.0));
        hover(centre);
        return outlinePixels(main) > 50;
    };
    ASSERT_TRUE(shownAgain());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(main->getRendererWidget(), &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(outlinePixels(main), 0) << "left";

    ASSERT_TRUE(shownAgain());
    {
        EditTransaction edit(QStringLiteral("Elsewhere"));
        edit.setDiffuseColor(surfelAt(50.0f, 50.0f), outlierColour);
    }
    EXPECT_EQ(outlinePixels(main), 0) << "edited";
    ASSERT_TRUE(shownAgain());
    EditHistory::getInstance()->getUndoStack()->undo();
    RendererManager::getInstance()->renderPendingFrame();
    EXPECT_EQ(outlinePixels(main), 0) << "undone";

    ASSERT_TRUE(shownAgain());
    Scene::getInstance()->reset(true, true);
    RendererManager::getInstance()->renderPendingFrame();
    EXPECT_EQ(outlinePixels(main), 0) << "closed";
}

TEST_F(SieveTest, TheBufferFollowsTheSpinBoxesAtEachStep)
{
    select();
    sieve.getFilterConfigurationWidget()->getResolutionXSpinBox()->setValue(20);
    sieve.getFilterConfigurationWidget()->getResolutionYSpinBox()->setValue(12);
    hover(centre);
    press(centre);
    release(centre);
    EXPECT_EQ(RendererManager::getInstance()->getAuxiliaryRenderer()->getFrameBuffer()->getSize(),
              QSize(20, 12));
}

TEST_F(SieveTest, AStrokeFromPressToReleaseIsOneUndoStep)
{
    SurfelInterface* first = surfelAt(0.0f, 0.0f);
    SurfelInterface* second = surfelAt(90.0f, 0.0f);
    for (SurfelInterface* surfel : {first, second})
    {
        Scene::getInstance()->setSurfelDiffuseColor(surfel, outlierColour, false);
    }
    select();
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    hover(centre);
    press(centre);
    // The second outlier comes under the tool only during the drag.
    EXPECT_EQ(first->getDiffuseColor(), plateColour);
    EXPECT_EQ(second->getDiffuseColor(), outlierColour);
    const QPointF right = QPointF(pixelOf(Vector3D(40.0f, 0.0f, plateZ)).x, centre.y());
    drag(centre + QPointF(10.0, 0.0));
    drag(right);
    EXPECT_TRUE(EditHistory::getInstance()->isRecording());
    release(right);
    EXPECT_FALSE(EditHistory::getInstance()->isRecording());
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Filter Stroke"));
    EXPECT_EQ(first->getDiffuseColor(), plateColour);
    EXPECT_EQ(second->getDiffuseColor(), plateColour);

    stack->undo();
    EXPECT_EQ(first->getDiffuseColor(), outlierColour);
    EXPECT_EQ(second->getDiffuseColor(), outlierColour);
    stack->redo();
    EXPECT_EQ(first->getDiffuseColor(), plateColour);
    EXPECT_EQ(second->getDiffuseColor(), plateColour);

    // The next stroke is a step of its own.
    Scene::getInstance()->setSurfelDiffuseColor(first, outlierColour, false);
    hover(centre);
    press(centre);
    release(centre);
    EXPECT_EQ(stack->count(), 2);
}

TEST_F(SieveTest, DeselectingDuringADragClosesTheStep)
{
    Scene::getInstance()->setSurfelDiffuseColor(surfelAt(0.0f, 0.0f), outlierColour, false);
    select();
    hover(centre);
    press(centre);
    sieve.deselectTool();
    EXPECT_FALSE(EditHistory::getInstance()->isRecording());
    EXPECT_EQ(EditHistory::getInstance()->getUndoStack()->count(), 1);
}
