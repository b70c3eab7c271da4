/*
 * Checks a hierarchy of clustered point levels that is solved for texture coordinates, from the
 * coarsest level at index 0 to the finest at the last index. The tests build it over generated
 * plane points, hand it pins with setFittingConstraints(), enter these into the levels' equations
 * and then solve, in that order. A level's coordinates are one array, the u of its points followed
 * by their v. The worker pool is a singleton, so the test that changes its thread count destroys
 * it afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "LevelShapes.h"
#include "ParameterizationHierarchy.h"
#include "ParameterizationLevel.h"
#include "neighbourhood/Cluster.h"
#include "services/WorkerPool.h"

namespace
{

const float precision = 0.001f;

// Four pins of a patch of the given plane coordinates' size, at bitmap positions of a square.
struct Pins
{
    int indices[4];
    float u[4] = {0.1f, 0.9f, 0.9f, 0.1f};
    float v[4] = {0.1f, 0.1f, 0.9f, 0.9f};
};

// The points come shuffled, so a corner's index is not known beforehand and is looked up as the
// nearest point. The order of the corners here must match that of u and v in Pins.
Pins pinCorners(const PlanePoints& points, float size)
{
    Pins pins;
    pins.indices[0] = pointNear(points, 0, 0);
    pins.indices[1] = pointNear(points, size, 0);
    pins.indices[2] = pointNear(points, size, size);
    pins.indices[3] = pointNear(points, 0, size);
    return pins;
}

bool build(ParameterizationHierarchy& hierarchy, const PlanePoints& points, unsigned int levels,
           unsigned int clusterSize)
{
    return hierarchy.build(points.positions.data(), points.normals.data(), nullptr,
                           static_cast<unsigned int>(points.positions.size()), levels, clusterSize);
}

// Everything a run leaves: the coordinates of every level and the finest normal equations.
std::vector<double> runOnce(const PlanePoints& points, const Pins& pins)
{
    ParameterizationHierarchy hierarchy;
    EXPECT_TRUE(build(hierarchy, points, 4, 3));
    hierarchy.setFittingConstraints(pins.u, pins.v, pins.indices, 4);
    hierarchy.enterFittingConstraints();
    hierarchy.solve(precision);
    std::vector<double> result;
    for (unsigned int h = 0; h < hierarchy.getNofLevels(); ++h)
    {
        const float* coordinates = hierarchy.getCoordinates(h);
        result.insert(result.end(), coordinates, coordinates + 2 * hierarchy.getNofPoints(h));
    }
    // With 4 levels the finest has index 3. Its fitting rows are still entered at this point, so
    // the result covers them as well as the smoothness part.
    const std::vector<double> finest =
        normalEquations(*hierarchy.getLevel(3)->getSparseLeastSquares());
    result.insert(result.end(), finest.begin(), finest.end());
    return result;
}

} // namespace

TEST(ParameterizationHierarchy, ALevelClustersTheOneAboveIt)
{
    const PlanePoints points = planePoints(30, 30, 0.1f, 0.3f);
    ParameterizationHierarchy hierarchy;
    ASSERT_TRUE(build(hierarchy, points, 3, 3));
    ASSERT_EQ(hierarchy.getNofLevels(), 3u);
    EXPECT_EQ(hierarchy.getNofPoints(2), 900u);
    EXPECT_EQ(hierarchy.getCluster(0), nullptr);
    for (unsigned int h = 1; h < 3; ++h)
    {
        Cluster* cluster = hierarchy.getCluster(h);
        ASSERT_NE(cluster, nullptr);
        // Clusters of 3 leave at most a third of the points: 900, then 300 or fewer, then 100 or
        // fewer. Cluster h groups the points of level h into those of level h - 1, which is why
        // level 0 has none.
        EXPECT_LE(hierarchy.getNofPoints(h - 1), hierarchy.getNofPoints(h) / 3);
        EXPECT_EQ(cluster->getNofFinePositions(), hierarchy.getNofPoints(h));
        EXPECT_EQ(hierarchy.getLevel(h - 1)->getNofPoints(), hierarchy.getNofPoints(h - 1));
    }
    EXPECT_EQ(hierarchy.getLevel(3), nullptr);
    // A new hierarchy starts from zero.
    for (unsigned int h = 0; h < 3; ++h)
    {
        for (unsigned int i = 0; i < 2 * hierarchy.getNofPoints(h); ++i)
        {
            ASSERT_EQ(hierarchy.getCoordinates(h)[i], 0.0f);
        }
    }
}

TEST(ParameterizationHierarchy, SizesThatCannotWorkAreRefused)
{
    const PlanePoints points = planePoints(10, 10, 0.1f);
    struct Case
    {
        unsigned int levels;
        unsigned int clusterSize;
        bool built;
    };
    // 100 points give at most 33, then 11, then 3 points.
    for (const Case& c : {Case{0, 3, false}, Case{3, 0, false}, Case{2, 3, true}, Case{4, 3, false},
                          Case{1, 200, false}, Case{6, 1, true}})
    {
        // Clusters of 200 are refused even for a single level, as they exceed the 100 points. With
        // clusters of 1 the bound stays at 100 on each level, so six levels can be built.
        ParameterizationHierarchy hierarchy;
        EXPECT_EQ(build(hierarchy, points, c.levels, c.clusterSize), c.built)
            << c.levels << " levels of " << c.clusterSize;
        EXPECT_EQ(hierarchy.isBuilt(), c.built);
    }
    ParameterizationHierarchy tooFew;
    // Eight points are refused even for one level, although they would fill clusters of 3.
    EXPECT_FALSE(tooFew.build(points.positions.data(), points.normals.data(), nullptr, 8, 1, 3));
}

TEST(ParameterizationHierarchy, ConstraintsReachEveryLevelThroughTheParents)
{
    const PlanePoints points = planePoints(20, 20, 0.1f, 0.3f);
    ParameterizationHierarchy hierarchy;
    ASSERT_TRUE(build(hierarchy, points, 3, 3));
    // Twenty points spaced 0.1 apart end at 19 · 0.1 = 1.9, the far side of the patch.
    const Pins pins = pinCorners(points, 1.9f);
    hierarchy.setFittingConstraints(pins.u, pins.v, pins.indices, 4);
    ASSERT_EQ(hierarchy.getNofFittingConstraints(), 4);
    for (int c = 0; c < 4; ++c)
    {
        int index = pins.indices[c];
        // h is unsigned, so a condition h >= 0 would hold forever. The loop leaves from inside at
        // 0, before --h wraps round and before getCluster(0), which is null, is used.
        for (unsigned int h = 2;; --h)
        {
            EXPECT_EQ(hierarchy.getFittingConstraintIndices(h)[c], index);
            if (h == 0)
            {
                break;
            }
            index = static_cast<int>(hierarchy.getCluster(h)->getParentPositionIndex(index));
        }
    }
    hierarchy.enterFittingConstraints();
    for (unsigned int h = 0; h < 3; ++h)
    {
        EXPECT_EQ(hierarchy.getLevel(h)->getNofFittingConstraints(), 4);
    }
}

TEST(ParameterizationHierarchy, EachLevelIsSolvedToItsShareOfThePrecision)
{
    const PlanePoints points = planePoints(40, 40, 0.05f, 0.3f, 0.05f);
    ParameterizationHierarchy hierarchy;
    ASSERT_TRUE(build(hierarchy, points, 3, 3));
    const Pins pins = pinCorners(points, 1.95f);
    hierarchy.setFittingConstraints(pins.u, pins.v, pins.indices, 4);
    hierarchy.enterFittingConstraints();
    std::vector<int> iterations;
    EXPECT_GT(hierarchy.solve(precision, &iterations), 0);
    const float finest = static_cast<float>(hierarchy.getNofPoints(2));
    for (unsigned int h = 0; h < 3; ++h)
    {
        // The tolerance shrinks with a level's share of the points: a level with 400 of the 1600
        // would be solved to 0.00025 instead of 0.001.
        EXPECT_FLOAT_EQ(hierarchy.getLevel(h)->getTolerance(),
                        precision * hierarchy.getNofPoints(h) / finest);
    }
    EXPECT_EQ(hierarchy.getLevel(2)->getTolerance(), precision);
    // The corners land near their bitmap positions.
    const float* coordinates = hierarchy.getCoordinates(2);
    for (int c = 0; c < 4; ++c)
    {
        // The v of a point lies 40 · 40 = 1600 entries after its u.
        EXPECT_NEAR(coordinates[pins.indices[c]], pins.u[c], 0.05f);
        EXPECT_NEAR(coordinates[pins.indices[c] + 1600], pins.v[c], 0.05f);
    }

    // Run again on the same hierarchy: the coarsest level starts from its last solution, which
    // solves it already.
    hierarchy.removeFittingConstraints();
    hierarchy.enterFittingConstraints();
    std::vector<int> again;
    hierarchy.solve(precision, &again);
    // The first run started from zero, which cannot satisfy pins at non-zero positions, so it had
    // to iterate.
    EXPECT_GT(iterations[0], 0);
    EXPECT_EQ(again[0], 0);
}

TEST(ParameterizationHierarchy, TheResultIsTheSameForAnyNumberOfThreads)
{
    const PlanePoints points = planePoints(120, 100, 0.01f, 0.4f, 0.3f, 7);
    const Pins pins = pinCorners(points, 1.0f);
    WorkerPool::getInstance()->setThreadCount(1);
    const std::vector<double> alone = runOnce(points, pins);
    // hardware_concurrency() may return 0 when the number is unknown. The floor of 2 keeps this
    // run from using one thread again, which would compare like with like.
    WorkerPool::getInstance()->setThreadCount(
        static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    const std::vector<double> together = runOnce(points, pins);
    WorkerPool::destroyInstance();
    ASSERT_EQ(alone.size(), together.size());
    // Comparing bytes lets no rounding difference through, and widening the float coordinates to
    // double is exact, so it hides none. The sizes must be known equal first, because memcmp reads
    // the same length from both arrays.
    EXPECT_EQ(std::memcmp(alone.data(), together.data(), alone.size() * sizeof(double)), 0);
}

TEST(ParameterizationHierarchy, FindsTheFinestPointOfASurfel)
{
    const PlanePoints points = planePoints(5, 5, 1.0f);
    std::vector<SurfelInterface*> surfels(25);
    for (std::size_t i = 0; i < surfels.size(); ++i)
    {
        // Stand-ins: only the pointers are compared.
        surfels[i] = reinterpret_cast<SurfelInterface*>(0x1000 + 16 * i);
    }
    ParameterizationHierarchy hierarchy;
    ASSERT_TRUE(
        hierarchy.build(points.positions.data(), points.normals.data(), surfels.data(), 25, 1, 3));
    EXPECT_EQ(hierarchy.findFinestPoint(surfels[17]), 17);
    EXPECT_EQ(hierarchy.getSurfel(17), surfels[17]);
    // The pointers in the array run from 0x1000 to 0x1180, so 0x8 matches none of them.
    EXPECT_EQ(hierarchy.findFinestPoint(reinterpret_cast<SurfelInterface*>(0x8)), -1);
    EXPECT_EQ(hierarchy.findFinestPoint(nullptr), -1);
}
