/*
 * Checks how a parameterization turns the surfels of selection 1 into a hierarchy of levels, takes
 * marker pairs as fitting constraints and solves for a (u, v) coordinate per point. The fixture
 * fills the scene and registers a selection tool before it makes the parameterization. Tests that
 * need levels then call buildHierarchy, and the ones about markers pin surfels and fill the
 * constraints before they solve or look at the result. Scene, tools and markers live in
 * singletons, which the fixture destroys after each of its tests. The last test works without the
 * fixture and hands its points straight to the hierarchy.
 */
#include <gtest/gtest.h>

#include <QVector>
#include <cmath>
#include <memory>

#include "LevelShapes.h"
#include "Parameterization.h"
#include "ParameterizationLevel.h"
#include "Surfel1.h"
#include "markers/MarkerManager.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "neighbourhood/Cluster.h"
#include "services/Configuration.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// A plane of surfels as the active object, all of them in selection 1, and the selection tool
// that the parameterization reads them through.
class ParameterizationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Between 30 points lie 29 steps of 1/29, so a side is 1 long and the tests can name
        // corners as (0, 0), (1, 0) and (0, 1).
        points = planePoints(30, 30, 1.0f / 29.0f, 0.25f);
        object = new Object("plane");
        SurfelCollection* collection = object->getSurfelCollection();
        collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        // surfels[i] is made from points.positions[i], so an index that pointNear finds in points
        // also picks the matching surfel. This holds only while both are filled in the same order.
        for (std::size_t i = 0; i < points.positions.size(); ++i)
        {
            surfels.append(collection->addSurfel(points.positions[i], points.normals[i], Vector3D(),
                                                 Vector3D(), 0.02f, 0xff808080u, 0xff000000u,
                                                 SurfelInterface::SELECTION_1, 0.5f, 0.75f, 0.25f,
                                                 0.0f, {0.0f, 0.0f}, false));
        }
        Scene::getInstance()->addObject(object, true, false);
        selection = std::make_unique<SelectionTool>();
        // CoreTools gets a bare pointer while the fixture keeps ownership, so the tool has to
        // outlive whatever reaches it through CoreTools.
        CoreTools::getInstance()->setSelectionTool(selection.get());
        parameterization = std::make_unique<Parameterization>();
    }
    void TearDown() override
    {
        // The parameterization goes before the selection tool it listens to. Dropping the
        // singletons gives the next test an empty scene and an empty marker list, which pin needs
        // for its ids to start at 1 again.
        parameterization.reset();
        selection.reset();
        CoreTools::destroyInstance();
        MarkerManager::destroyInstance();
        EditHistory::destroyInstance();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    // A marker pair pinning the surfel at plane coordinates (x, y) to the bitmap point (u, v).
    SurfelInterface* pin(float x, float y, float u, float v)
    {
        SurfelInterface* surfel = surfels[pointNear(points, x, y)];
        MarkerManager* markers = MarkerManager::getInstance();
        // Taken from the count before the new marker is added, so successive pins get 1, 2, 3.
        // Both markers of a pair carry the same id.
        const unsigned int id = markers->getFittingConstraints3D()->size() + 1;
        markers->addFittingConstraint3D(new Marker3D(surfel, false, id, MarkerInterface::CIRCLE));
        markers->addFittingConstraint2D(new Marker2D({u, v}, false, id, MarkerInterface::CIRCLE));
        return surfel;
    }

    PlanePoints points;
    Object* object = nullptr;
    QVector<SurfelInterface*> surfels;
    std::unique_ptr<SelectionTool> selection;
    std::unique_ptr<Parameterization> parameterization;
};

} // namespace

TEST_F(ParameterizationTest, StartsFromTheDefaultSettings)
{
    // Other tests rely on these values without setting them: four levels make index 3 the finest
    // one.
    EXPECT_EQ(parameterization->getNumberOfLevels(), 4u);
    EXPECT_EQ(parameterization->getClusterSize(), 3u);
    EXPECT_FLOAT_EQ(parameterization->getPrecision(), 0.001f);
    EXPECT_FLOAT_EQ(parameterization->getCoverageThreshold(), 0.3f);
    EXPECT_FLOAT_EQ(parameterization->getSculptScale(), 10.0f);
    // The constructor builds nothing. Until buildHierarchy has run, the level and cluster getters
    // answer null, so callers have to check for it.
    EXPECT_FALSE(parameterization->isHierarchyBuilt());
    EXPECT_EQ(parameterization->getLevel(0), nullptr);
    EXPECT_EQ(parameterization->getCluster(1), nullptr);
}

TEST_F(ParameterizationTest, TheHierarchyIsBuiltOnSelectionOneInTheSelectionsOrder)
{
    parameterization->setNumberOfLevels(3);
    ASSERT_TRUE(parameterization->buildHierarchy());
    ParameterizationHierarchy* hierarchy = parameterization->getHierarchy();
    ASSERT_EQ(hierarchy->getNofLevels(), 3u);
    const QVector<SurfelInterface*>* selected =
        selection->getSelection(SurfelInterface::SELECTION_1);
    // Levels are numbered from coarse to fine, so with three of them index 2 is the one that holds
    // all selected surfels.
    ASSERT_EQ(hierarchy->getNofPoints(2), static_cast<unsigned int>(selected->size()));
    for (int i = 0; i < selected->size(); ++i)
    {
        // Point i of the finest level is selected surfel i, so results can be written back by
        // index. ASSERT stops at the first mismatch instead of reporting each later point too.
        ASSERT_EQ(hierarchy->getSurfel(static_cast<unsigned int>(i)), selected->at(i));
        ASSERT_EQ(hierarchy->getPositions(2)[i], selected->at(i)->getPosition());
    }
    EXPECT_NE(parameterization->getLevel(0), nullptr);
    // The coarsest level exists but has no cluster, so null here does not mean that the hierarchy
    // is unbuilt.
    EXPECT_EQ(parameterization->getCluster(0), nullptr);
    EXPECT_EQ(parameterization->getCluster(2), hierarchy->getCluster(2));
}

TEST_F(ParameterizationTest, OnlyChangesOfTheLevelsTheClusterSizeOrSelectionOneReleaseIt)
{
    struct Change
    {
        const char* what;
        // A lambda that captures nothing converts to this plain function pointer, so each entry
        // can carry its own call.
        void (*apply)(Parameterization*);
        bool releases;
    };
    // The entries run in order on one parameterization and their settings stay in force. Setting 4
    // levels changes nothing only while the default of 4 stands, so that entry must come before
    // the one that sets 3.
    const Change changes[] = {
        {"same levels", [](Parameterization* p) { p->setNumberOfLevels(4); }, false},
        {"precision", [](Parameterization* p) { p->setPrecision(0.01f); }, false},
        {"coverage", [](Parameterization* p) { p->setCoverageThreshold(0.5f); }, false},
        {"sculpt scale", [](Parameterization* p) { p->setSculptScale(2.0f); }, false},
        {"selection 2",
         [](Parameterization* p) { p->handleSelectionChanged(SurfelInterface::SELECTION_2); },
         false},
        {"levels", [](Parameterization* p) { p->setNumberOfLevels(3); }, true},
        {"cluster size", [](Parameterization* p) { p->setClusterSize(4); }, true},
        {"selection 1",
         [](Parameterization* p) { p->handleSelectionChanged(SurfelInterface::SELECTION_1); },
         true},
    };
    for (const Change& change : changes)
    {
        // Builds again after an entry that released the hierarchy, so that each change meets a
        // built one.
        ASSERT_TRUE(parameterization->buildHierarchy()) << change.what;
        change.apply(parameterization.get());
        EXPECT_EQ(parameterization->isHierarchyBuilt(), !change.releases) << change.what;
    }
    // The selection tool's own announcement reaches it.
    ASSERT_TRUE(parameterization->buildHierarchy());
    // A signal is emitted by an ordinary call. The check right after it needs the connected slot
    // to have run by then, which a direct connection gives and a queued one would not.
    emit selection->selectionChanged(SurfelInterface::SELECTION_1);
    EXPECT_FALSE(parameterization->isHierarchyBuilt());
}

TEST_F(ParameterizationTest, MarkerPairsOutsideSelectionOneAreSkipped)
{
    ASSERT_TRUE(parameterization->buildHierarchy());
    pin(0, 0, 0.1f, 0.1f);
    SurfelInterface* outside = pin(1, 0, 0.9f, 0.1f);
    SurfelInterface* sculpted = pin(0, 1, 0.1f, 0.9f);
    // A 2D marker without a partner makes no constraint.
    MarkerManager::getInstance()->addFittingConstraint2D(
        new Marker2D({0.5f, 0.5f}, false, 4, MarkerInterface::CIRCLE));
    // The surfel was still selected when the hierarchy was built. Clearing its flag afterwards has
    // to be enough to drop its pair, which leaves 2 of the 3 pairs.
    outside->setFlagOn(SurfelInterface::SELECTION_1, false);
    // The pair must still find its point although the surfel no longer lies where it was at the
    // build.
    sculpted->setPosition(sculpted->getPosition() + Vector3D(0, 0, 0.01f));
    ASSERT_EQ(parameterization->fillFittingConstraints(), 2);
    ParameterizationHierarchy* hierarchy = parameterization->getHierarchy();
    // A skipped pair leaves no gap. Of the pairs 0, 1 and 2 the middle one is dropped, so the
    // third moves up to index 1.
    EXPECT_EQ(hierarchy->getSurfel(hierarchy->getFittingConstraintIndices(3)[1]), sculpted);
}

TEST_F(ParameterizationTest, ARunPinsTheMarkedSurfelsAndLeavesOnlyTheSmoothnessRows)
{
    parameterization->setNumberOfLevels(3);
    ASSERT_TRUE(parameterization->buildHierarchy());
    // Together the pins ask for a scaling by 0.8 and a shift of 0.1: plane coordinate 0 goes to
    // 0.1 and 1 goes to 0.1 + 0.8 = 0.9.
    const float u[3] = {0.1f, 0.9f, 0.1f};
    const float v[3] = {0.1f, 0.1f, 0.9f};
    const SurfelInterface* pinned[3] = {pin(0, 0, u[0], v[0]), pin(1, 0, u[1], v[1]),
                                        pin(0, 1, u[2], v[2])};
    ASSERT_EQ(parameterization->fillFittingConstraints(), 3);
    ParameterizationHierarchy* hierarchy = parameterization->getHierarchy();
    SparseLeastSquares* finest = hierarchy->getLevel(2)->getSparseLeastSquares();
    const float before = finest->getNormalMatrixEntry(5, 5);
    EXPECT_GT(parameterization->solve(), 0);
    // Compared exactly, not nearly: the rows of the constraints must be gone from the matrix after
    // the run, or a later run would start with them still in it.
    EXPECT_EQ(finest->getNormalMatrixEntry(5, 5), before);
    EXPECT_FALSE(hierarchy->getLevel(2)->areFittingConstraintsEntered());
    const unsigned int m = hierarchy->getNofPoints(2);
    for (int c = 0; c < 3; ++c)
    {
        const int point = hierarchy->findFinestPoint(pinned[c]);
        // The array holds the m values of u first and then those of v, so a point's v sits m
        // further on. The pins are least-squares rows weighed against smoothness, not fixed
        // values, hence the wide tolerance of 0.02.
        EXPECT_NEAR(hierarchy->getCoordinates(2)[point], u[c], 0.02f);
        EXPECT_NEAR(hierarchy->getCoordinates(2)[point + m], v[c], 0.02f);
    }
}

TEST_F(ParameterizationTest, TheJacobianIsTheMapsGradientInTheTangentFrame)
{
    ASSERT_TRUE(parameterization->buildHierarchy());
    ParameterizationHierarchy* hierarchy = parameterization->getHierarchy();
    const unsigned int finest = hierarchy->getNofLevels() - 1;
    const unsigned int m = hierarchy->getNofPoints(finest);
    // The selection's order may differ from the grid's: map through the surfels.
    float* coordinates = hierarchy->getCoordinates(finest);
    // A linear map has the same gradient everywhere, so writing one into the coordinates gives
    // exact numbers to compare with and needs no solve.
    const Vector3D gradientU = planeAxisX * 0.5f + planeAxisY * 0.25f;
    const Vector3D gradientV = planeAxisX * -0.125f + planeAxisY * 0.75f;
    for (unsigned int i = 0; i < m; ++i)
    {
        const Vector3D offset = hierarchy->getPositions(finest)[i] - planeOrigin;
        coordinates[i] = 0.2f + Vector3D::dotProduct(offset, gradientU);
        coordinates[i + m] = 0.1f + Vector3D::dotProduct(offset, gradientV);
    }
    const unsigned int i = static_cast<unsigned int>(
        hierarchy->findFinestPoint(surfels[pointNear(points, 0.5f, 0.5f)]));
    float jacobian[4];
    Vector3D t1, t2;
    ASSERT_TRUE(parameterization->estimateJacobian(i, jacobian, t1, t2));
    EXPECT_NEAR(t1.getLength(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3D::dotProduct(t1, t2), 0.0f, 1e-5f);
    // The four values run row by row: u along t1, u along t2, v along t1, v along t2. The frame
    // may be turned any way within the plane, so the expected values are the gradients projected
    // onto t1 and t2, not fixed numbers.
    EXPECT_NEAR(jacobian[0], Vector3D::dotProduct(gradientU, t1), 1e-3f);
    EXPECT_NEAR(jacobian[1], Vector3D::dotProduct(gradientU, t2), 1e-3f);
    EXPECT_NEAR(jacobian[2], Vector3D::dotProduct(gradientV, t1), 1e-3f);
    EXPECT_NEAR(jacobian[3], Vector3D::dotProduct(gradientV, t2), 1e-3f);
    // Valid points run from 0 to m - 1, so m is the first index that has to be refused.
    EXPECT_FALSE(parameterization->estimateJacobian(m, jacobian, t1, t2));
}

TEST(ParameterizationJacobian, PointsOnALineGiveNone)
{
    std::vector<Vector3D> positions, normals;
    for (int i = 0; i < 20; ++i)
    {
        // The points differ in x only. Their neighbours say nothing about how a map changes across
        // the line, so no full gradient can be found.
        positions.emplace_back(0.1f * i, 0, 0);
        normals.emplace_back(0, 0, 1);
    }
    Parameterization parameterization;
    ParameterizationHierarchy* hierarchy = parameterization.getHierarchy();
    ASSERT_TRUE(hierarchy->build(positions.data(), normals.data(), nullptr, 20, 1, 3));
    // Two coordinates for each of 20 points make 40 floats. With one level, index 0 is also the
    // finest.
    std::fill_n(hierarchy->getCoordinates(0), 40, 0.5f);
    float jacobian[4];
    Vector3D t1, t2;
    EXPECT_FALSE(parameterization.estimateJacobian(10, jacobian, t1, t2));
    CoreTools::destroyInstance();
}
