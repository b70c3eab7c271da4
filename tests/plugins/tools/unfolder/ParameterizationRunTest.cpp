#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <map>

#include "ParameterizationLevel.h"
#include "UnfolderScene.h"
#include "model/EditHistory.h"
#include "model/EditTransaction.h"

namespace
{

class ParameterizationRunTest : public UnfolderScene
{
protected:
    QUndoStack* undoStack() { return EditHistory::getInstance()->getUndoStack(); }

    // Surfel → its attributes before the run.
    std::map<SurfelInterface*, QRgb> coloursOf(Object* object)
    {
        std::map<SurfelInterface*, QRgb> colours;
        SurfelCollection* surfels = object->getSurfelCollection();
        for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
        {
            colours[s] = s->getDiffuseColor();
        }
        return colours;
    }
};

// Where the brush pixel of a coordinate is not within this share of a pixel of its edges, the
// tightly solved solution cannot have moved the surfel into the next pixel.
const float pixelMargin = 0.05f;

bool clearOfPixelEdges(float coordinate)
{
    const float fraction = coordinate - std::floor(coordinate);
    return fraction > pixelMargin && fraction < 1.0f - pixelMargin;
}

} // namespace

TEST_F(ParameterizationRunTest, ThreeCornersPaintThePlateWithTheBitmapAtItsAffinePositions)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    // Solved tightly: affine coordinates satisfy every equation on a plane, so the solution
    // comes as close to them as the solver is asked to.
    parameterization->setPrecision(1e-6f);
    ASSERT_TRUE(parameterization->computeParameterization(false));
    int checked = 0;
    SurfelCollection* surfels = plate->getSurfelCollection();
    for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
    {
        const float x = brushSize * affineU(s->getPosition());
        const float y = brushSize * affineV(s->getPosition());
        if (!clearOfPixelEdges(x) || !clearOfPixelEdges(y))
        {
            continue;
        }
        ++checked;
        EXPECT_EQ(s->getDiffuseColor(), pixelColour(int(x), int(y)))
            << s->getPosition().x << ", " << s->getPosition().y;
    }
    EXPECT_GT(checked, 500);
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
}

// The same plate a thousandth and a hundred times the size, pinned the same way, is painted the
// same way.
TEST_F(ParameterizationRunTest, ThePaintingFollowsTheScenesSize)
{
    for (float scale : {0.001f, 100.0f})
    {
        SCOPED_TRACE(scale);
        const float half = plateHalf * scale;
        addSelectedPlate(half, plateStep * scale);
        addColourBrush();
        pin(-half, -half, 0.0f, 0.0f);
        pin(half, -half, 1.0f, 0.0f);
        pin(-half, half, 0.0f, 1.0f);
        parameterization->setPrecision(1e-6f);
        ASSERT_TRUE(parameterization->computeParameterization(false));
        int checked = 0;
        SurfelCollection* surfels = plate->getSurfelCollection();
        for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
        {
            const float x = brushSize * (s->getPosition().x + half) / (2.0f * half);
            const float y = brushSize * (s->getPosition().y + half) / (2.0f * half);
            if (clearOfPixelEdges(x) && clearOfPixelEdges(y))
            {
                ++checked;
                EXPECT_EQ(s->getDiffuseColor(), pixelColour(int(x), int(y)));
            }
        }
        EXPECT_GT(checked, 500);
        Scene::getInstance()->removeObject(plate, false);
        MarkerManager::getInstance()->removeAllFittingConstraints3D(false);
        MarkerManager::getInstance()->removeAllFittingConstraints2D();
        parameterization->releaseHierarchy();
    }
}

TEST_F(ParameterizationRunTest, APaintedRunIsOneStepThatUndoesAndRedoesBitForBit)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    expectUndoneAndRedoneExactly("Paint Texture",
                                 [&]() { parameterization->computeParameterization(false); });
    // Painting keeps the hierarchy for the next run; markers are no part of the history.
    EXPECT_TRUE(parameterization->isHierarchyBuilt());
    EXPECT_EQ(MarkerManager::getInstance()->getFittingConstraints3D()->size(), 3);
}

TEST_F(ParameterizationRunTest, ARunLeavesOnlyTheSmoothnessEquationsBehind)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    ASSERT_TRUE(parameterization->computeParameterization(false));
    for (unsigned int h = 0; h < parameterization->getNumberOfLevels(); ++h)
    {
        EXPECT_FALSE(parameterization->getLevel(h)->areFittingConstraintsEntered()) << h;
    }
}

TEST_F(ParameterizationRunTest, ThePhasesAndTheSolversProgressShowInTheStatusBar)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    QSignalSpy shown(StatusBar::getInstance(), &StatusBar::messageShown);
    ASSERT_TRUE(parameterization->computeParameterization(false));
    QStringList messages;
    for (const QList<QVariant>& message : shown)
    {
        messages << message.at(0).toString();
    }
    const QStringList phases = {"Initializing multi grid solver...",
                                "Adding fitting constraints...", "Solving equations...",
                                "Assigning texture to selection...", "Parameterization done."};
    int at = -1;
    for (const QString& phase : phases)
    {
        const int found = static_cast<int>(messages.indexOf(phase, at + 1));
        EXPECT_GT(found, at) << phase.toStdString();
        at = std::max(at, found);
    }
    // Every level tells its iterations and residual while it solves, the finest last.
    const QStringList finest = messages.filter("Solving equations... level 4 of 4");
    ASSERT_GE(finest.size(), 2);
    EXPECT_TRUE(finest.last().contains("iterations, residual")) << finest.last().toStdString();
    EXPECT_FALSE(messages.filter("level 1 of 4").isEmpty());
    EXPECT_EQ(shown.last().at(1).toInt(), 5000);
    EXPECT_EQ(StatusBar::getInstance()->getProgress(), 100);
}

TEST_F(ParameterizationRunTest, APairOutsideSelectionOneIsSkippedAndTheRunCompletes)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    SurfelInterface* outside = surfelAt(0, 0);
    outside->setFlags(0);
    selection->updateSelectionCounters();
    pin(outside, 0.9f, 0.9f);
    ASSERT_TRUE(parameterization->computeParameterization(false));
    EXPECT_EQ(parameterization->getHierarchy()->getNofFittingConstraints(), 3);
    EXPECT_EQ(outside->getDiffuseColor(), qRgb(90, 90, 90));
    EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
}

TEST_F(ParameterizationRunTest, ASolutionOfExactlyOneReadsTheLastPixel)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    ASSERT_TRUE(parameterization->buildHierarchy());
    // Every point at the bitmap's far corner, (1, 1): brush coordinate (W, H).
    ParameterizationHierarchy* hierarchy = parameterization->getHierarchy();
    const unsigned int finest = hierarchy->getNofLevels() - 1;
    std::fill_n(hierarchy->getCoordinates(finest), 2 * hierarchy->getNofPoints(finest), 1.0f);
    ASSERT_TRUE(parameterization->assignTexture());
    EXPECT_EQ(surfelAt(0, 0)->getDiffuseColor(), pixelColour(brushSize - 1, brushSize - 1));
}

TEST_F(ParameterizationRunTest, PointsOutsideTheUnitSquareKeepTheirColours)
{
    addSelectedPlate();
    addColourBrush();
    // The bitmap's square covers the middle half of the plate only.
    pin(-plateHalf / 2, -plateHalf / 2, 0.0f, 0.0f);
    pin(plateHalf / 2, -plateHalf / 2, 1.0f, 0.0f);
    pin(-plateHalf / 2, plateHalf / 2, 0.0f, 1.0f);
    ASSERT_TRUE(parameterization->computeParameterization(false));
    EXPECT_EQ(surfelAt(plateHalf, plateHalf)->getDiffuseColor(), qRgb(90, 90, 90));
    EXPECT_EQ(surfelAt(-plateHalf, 0)->getDiffuseColor(), qRgb(90, 90, 90));
    EXPECT_NE(surfelAt(0, 0)->getDiffuseColor(), qRgb(90, 90, 90));
}

TEST_F(ParameterizationRunTest, WithoutABrushTheRunComputesAndChangesNothing)
{
    addSelectedPlate();
    pinThreeCorners();
    for (bool resample : {false, true})
    {
        const QByteArray before = sceneState();
        const int steps = undoStack()->count();
        ASSERT_TRUE(parameterization->computeParameterization(resample)) << resample;
        EXPECT_EQ(sceneState(), before);
        EXPECT_EQ(undoStack()->count(), steps);
        EXPECT_TRUE(parameterization->isHierarchyBuilt()) << resample;
        EXPECT_EQ(StatusBar::getInstance()->getMessage(), "Parameterization done.");
    }
}

// A run that cannot make a parameterization says why and changes nothing: no step, the same
// scene, no fitting equations left behind.
TEST_F(ParameterizationRunTest, RunsThatCannotWorkAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* what;
        unsigned int levels;
        unsigned int clusterSize;
        // The plate's half width and step: 1 × 1 surfels, or 3 × 3 …
        float half;
        float step;
        const char* message;
    };
    const Case cases[] = {
        {"no level", 0, 3, plateHalf, plateStep, "The number of levels must be at least 1"},
        {"clusters of none", 4, 0, plateHalf, plateStep, "The cluster size must be at least 1"},
        {"2 x 2 surfels", 1, 3, 1.0f, 2.0f, "Selection 1 has 4 surfels, too few to unfold"},
        {"clusters larger than the selection", 2, 40, 4.0f, 2.0f,
         "Selection 1 has 25 surfels, too few to unfold: it needs at least 40."},
        {"5 x 5 surfels in 3 levels", 3, 3, 4.0f, 2.0f,
         "Selection 1 is too small for 3 levels with clusters of 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        addSelectedPlate(c.half, c.step);
        addColourBrush();
        pin(-c.half, -c.half, 0.0f, 0.0f);
        pin(c.half, -c.half, 1.0f, 0.0f);
        parameterization->setNumberOfLevels(c.levels);
        parameterization->setClusterSize(c.clusterSize);
        const QByteArray before = sceneState();
        const int steps = undoStack()->count();
        EXPECT_FALSE(parameterization->computeParameterization(false));
        EXPECT_TRUE(StatusBar::getInstance()->getMessage().startsWith(c.message))
            << StatusBar::getInstance()->getMessage().toStdString();
        EXPECT_FALSE(parameterization->isHierarchyBuilt());
        EXPECT_EQ(sceneState(), before);
        EXPECT_EQ(undoStack()->count(), steps);
        Scene::getInstance()->removeObject(plate, false);
        MarkerManager::getInstance()->removeAllFittingConstraints2D();
        parameterization->setNumberOfLevels(4);
        parameterization->setClusterSize(3);
    }
}

// Points on a line, or many surfels on the same few places, have no neighbourhood to take a
// surface from: the run ends with a message, not with coordinates painted from nothing.
TEST_F(ParameterizationRunTest, ASelectionWithoutASurfaceIsRefused)
{
    struct Case
    {
        const char* what;
        Vector3D (*place)(int i);
    };
    const Case cases[] = {
        {"on a line", [](int i) { return Vector3D(i * 0.5f - 20.0f, 0.0f, objectZ(plateZ)); }},
        {"ten places, ten surfels each",
         [](int i) { return Vector3D((i % 10) * 4.0f - 20.0f, 0.0f, objectZ(plateZ)); }},
    };
    // Two levels: enough points on each for the neighbour queries, so it is the shape that
    // fails the run.
    parameterization->setNumberOfLevels(2);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        plate = new Object("line");
        plate->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        for (int i = 0; i < 100; ++i)
        {
            plate->getSurfelCollection()->addSurfel(
                c.place(i), Vector3D(0, 0, 1), Vector3D(), Vector3D(), 0.4f, qRgb(90, 90, 90),
                0xff000000u, SurfelInterface::SELECTION_1 | SurfelInterface::SELECTED, 0.5f, 0.75f,
                0.25f, 0.0f, {0.0f, 0.0f}, false);
        }
        Scene::getInstance()->addObject(plate, true, false);
        selection->updateSelectionCounters();
        addColourBrush();
        SurfelCollection* surfels = plate->getSurfelCollection();
        pin(surfels->getFirstSurfel(), 0.0f, 0.0f);
        pin(surfels->getNextSurfel(), 1.0f, 1.0f);
        const QByteArray before = sceneState();
        for (bool resample : {false, true})
        {
            EXPECT_FALSE(parameterization->computeParameterization(resample));
            EXPECT_TRUE(StatusBar::getInstance()->getMessage().startsWith(
                "The surfels of selection 1 lie on a line or on top of each other"))
                << StatusBar::getInstance()->getMessage().toStdString();
            EXPECT_EQ(sceneState(), before);
        }
        Scene::getInstance()->removeObject(plate, false);
        MarkerManager::getInstance()->removeAllFittingConstraints3D(false);
        MarkerManager::getInstance()->removeAllFittingConstraints2D();
        parameterization->releaseHierarchy();
    }
}

TEST_F(ParameterizationRunTest, MarkersThatPinNoSurfelOfTheSelectionAreRefused)
{
    addSelectedPlate();
    addColourBrush();
    SurfelInterface* outside = surfelAt(0, 0);
    outside->setFlags(0);
    selection->updateSelectionCounters();
    pin(outside, 0.5f, 0.5f);
    const QByteArray before = sceneState();
    EXPECT_FALSE(parameterization->computeParameterization(false));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().startsWith("No marker pair pins"));
    EXPECT_EQ(sceneState(), before);
}

// A marker whose surfel a stroke took out of the object (and its undo step keeps) is dropped
// before the run reads it.
TEST_F(ParameterizationRunTest, AMarkerOnASurfelThatLeftTheObjectIsDropped)
{
    addSelectedPlate();
    addColourBrush();
    pinThreeCorners();
    SurfelInterface* removed = surfelAt(8, 8);
    pin(removed, 0.5f, 0.5f);
    {
        EditTransaction transaction("Remove");
        transaction.removeSurfels(plate, &removed, 1);
    }
    ASSERT_TRUE(parameterization->computeParameterization(false));
    EXPECT_EQ(MarkerManager::getInstance()->getFittingConstraints3D()->size(), 3);
    EXPECT_EQ(parameterization->getHierarchy()->getNofFittingConstraints(), 3);
}

TEST_F(ParameterizationRunTest, ResamplingReplacesThePlateByTheBrushsGrid)
{
    const int size = 9;
    // The bitmap's square lies inside the plate, so that its border cells gather the weight of
    // surfels on both sides; the plate's rim outside it stays.
    const float inner = plateHalf - 2.0f * plateStep;
    addSelectedPlate();
    addColourBrush(size, size);
    pin(-inner, -inner, 0.0f, 0.0f);
    pin(inner, -inner, 1.0f, 0.0f);
    pin(-inner, inner, 0.0f, 1.0f);
    // Solved tightly, so that the grid's cells come where the affine map puts them.
    parameterization->setPrecision(1e-6f);
    const std::map<SurfelInterface*, QRgb> old = coloursOf(plate);
    ASSERT_TRUE(parameterization->computeParameterization(true));
    EXPECT_FALSE(parameterization->isHierarchyBuilt());
    EXPECT_TRUE(MarkerManager::getInstance()->getFittingConstraints3D()->isEmpty());
    EXPECT_EQ(MarkerManager::getInstance()->getFittingConstraints2D()->size(), 3);

    // Every new surfel lies where its grid cell maps onto the plate, carries its pixel's
    // colour and faces the camera; of the old surfels only the rim is left (those on the
    // square's edge may fall a hair either side of it).
    const float cell = 2.0f * inner / (size - 1);
    int rim = 0;
    std::vector<int> cells(size * size, 0);
    SurfelCollection* surfels = plate->getSurfelCollection();
    for (SurfelInterface* s = surfels->getFirstSurfel(); s; s = surfels->getNextSurfel())
    {
        const Vector3D p = s->getPosition();
        if (old.count(s) > 0)
        {
            EXPECT_GE(std::max(std::fabs(p.x), std::fabs(p.y)), inner) << p.x << ", " << p.y;
            EXPECT_EQ(s->getDiffuseColor(), qRgb(90, 90, 90));
            rim += std::max(std::fabs(p.x), std::fabs(p.y)) > inner;
            continue;
        }
        const int x = static_cast<int>(std::lround((p.x + inner) / cell));
        const int y = static_cast<int>(std::lround((p.y + inner) / cell));
        ASSERT_TRUE(x >= 0 && x < size && y >= 0 && y < size) << p.x << ", " << p.y;
        ++cells[x + y * size];
        EXPECT_NEAR(p.x, -inner + x * cell, 0.1f * cell);
        EXPECT_NEAR(p.y, -inner + y * cell, 0.1f * cell);
        EXPECT_FLOAT_EQ(p.z, objectZ(plateZ));
        EXPECT_NEAR(s->getNormal().z, 1.0f, 1e-5f);
        EXPECT_EQ(s->getDiffuseColor(), pixelColour(x, y));
        EXPECT_FALSE(s->testFlag(SurfelInterface::SELECTION_1));
    }
    // One new surfel per brush pixel inside; the border cells gather only the weight of the
    // surfels on the square's side of them, about half (a quarter at the corners), which may
    // fall either side of the coverage threshold.
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const bool border = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            EXPECT_EQ(cells[x + y * size], border ? std::min(cells[x + y * size], 1) : 1)
                << x << ", " << y;
        }
    }
    const int rimSurfels = 33 * 33 - 29 * 29;
    EXPECT_EQ(rim, rimSurfels);
    EXPECT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1), 0);
}

TEST_F(ParameterizationRunTest, AResampledRunIsOneStepThatUndoesAndRedoesBitForBit)
{
    addSelectedPlate();
    addColourBrush(9, 9);
    pinThreeCorners();
    expectUndoneAndRedoneExactly("Resample Texture",
                                 [&]() { parameterization->computeParameterization(true); });
}

TEST_F(ParameterizationRunTest, AGridThatCoversNoCellLeavesTheSurfaceAsItWas)
{
    addSelectedPlate();
    addColourBrush(9, 9);
    pinThreeCorners();
    // No cell gathers that much weight.
    parameterization->setCoverageThreshold(1000.0f);
    const QByteArray before = sceneState();
    const int steps = undoStack()->count();
    EXPECT_FALSE(parameterization->computeParameterization(true));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().startsWith("No cell of the 9 x 9 brush"))
        << StatusBar::getInstance()->getMessage().toStdString();
    // No step, the selection as it was, the markers kept.
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(sceneState(), before);
    EXPECT_EQ(selection->getSelectionSize(SurfelInterface::SELECTION_1),
              static_cast<int>(plate->getSurfelCollection()->getNofSurfels()));
    EXPECT_EQ(MarkerManager::getInstance()->getFittingConstraints3D()->size(), 3);
}
