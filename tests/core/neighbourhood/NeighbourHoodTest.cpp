/*
 * Compares the nearest-neighbour search of NeighbourHood with a plain sort of all distances. The
 * test points contain ties and duplicates on purpose, because the order among equal distances is
 * part of what is checked: the lower index comes first, except that a point of the set precedes
 * its own duplicates when all positions are searched. Single queries set a neighbour count and a
 * source point and then read results by rank, while the search over all positions fills rows in a
 * caller's array. Further tests cover too large counts, replaced positions and an empty set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "neighbourhood/NeighbourHood.h"
#include "neighbourhood/NeighbourTree.h"
#include "services/WorkerPool.h"

namespace
{

// Scattered points with a regular block among them, so that many distances tie, and a few
// duplicates.
std::vector<Vector3D> testPoints()
{
    std::vector<Vector3D> points;
    // The fixed seed repeats the same points in each run, so a failure can be reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    for (int i = 0; i < 1500; ++i)
    {
        points.emplace_back(coordinate(random) + 100.0f, coordinate(random),
                            coordinate(random) * 0.1f);
    }
    for (int x = 0; x < 10; ++x)
    {
        for (int y = 0; y < 10; ++y)
        {
            // Multiples of 0.25 are exact in float, so distances within the block tie exactly and
            // not just nearly.
            points.emplace_back(100.0f + 0.25f * x, 0.25f * y, 5.0f);
        }
    }
    points.push_back(points[17]);
    // Index 1510 is the eleventh point of the block, (100.25, 0, 5), whereas 17 is a scattered
    // one. Both kinds thus have a duplicate, and the set holds 1602 points.
    points.push_back(points[1510]);
    // Mixes the indices, so that the block and the duplicates do not sit together at the end.
    std::shuffle(points.begin(), points.end(), random);
    return points;
}

// The tests compare these floats with EXPECT_EQ, so even a regrouping of the sum here could make
// them fail through rounding.
float squaredDistance(const Vector3D& a, const Vector3D& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

// The k nearest by (distance, index), with self first among equal distances.
std::vector<unsigned int> bruteForce(const std::vector<Vector3D>& points, const Vector3D& source,
                                     unsigned int k, long long self)
{
    std::vector<unsigned int> order(points.size());
    for (unsigned int i = 0; i < order.size(); ++i)
    {
        order[i] = i;
    }
    // Gives `self` the rank -1, ahead of index 0. Callers without such a point pass -1, which
    // equals no unsigned index once both are widened to long long, so plain index order remains.
    const auto rank = [&](unsigned int i) { return i == self ? -1LL : static_cast<long long>(i); };
    std::sort(order.begin(), order.end(),
              [&](unsigned int a, unsigned int b)
              {
                  const float da = squaredDistance(points[a], source);
                  const float db = squaredDistance(points[b], source);
                  return da < db || (da == db && rank(a) < rank(b));
              });
    order.resize(std::min<std::size_t>(k, order.size()));
    return order;
}

} // namespace

TEST(NeighbourHood, FindsTheNearestPositionsLikeABruteForceSearch)
{
    const std::vector<Vector3D> points = testPoints();
    NeighbourHood neighbourHood(points.data(), static_cast<unsigned int>(points.size()));
    std::mt19937 random(9);
    // The upper bound of this distribution is included, hence the - 1.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(points.size()) - 1);
    for (unsigned int k : {1u, 3u, 9u, 40u})
    {
        // The same object is used for the four counts, so a result kept from a smaller count must
        // not leak into the next one.
        neighbourHood.setNofNeighbours(k);
        for (int query = 0; query < 60; ++query)
        {
            // Points of the set, of the regular block and in between.
            const Vector3D source = query % 3 == 0   ? points[pick(random)]
                                    : query % 3 == 1 ? Vector3D(100.125f, 0.5f, 5.0f)
                                                     : points[pick(random)] + Vector3D(0.01f, 0, 0);
            neighbourHood.setSourcePoint(source);
            const std::vector<unsigned int> expected = bruteForce(points, source, k, -1);
            for (unsigned int i = 0; i < k; ++i)
            {
                ASSERT_EQ(neighbourHood.getNeighbourPositionIndex(i), expected[i]) << k << " " << i;
                EXPECT_EQ(neighbourHood.getSquaredDistance(i),
                          squaredDistance(points[expected[i]], source));
                EXPECT_EQ(neighbourHood.getNeighbourPosition(i), points[expected[i]]);
            }
        }
    }
}

TEST(NeighbourHood, APositionOfTheSetFindsItselfFirst)
{
    const std::vector<Vector3D> points = testPoints();
    NeighbourHood neighbourHood(points.data(), static_cast<unsigned int>(points.size()));
    neighbourHood.setNofNeighbours(4);
    neighbourHood.setSourcePoint(points[42]);
    // Compares the position and not the index, since a duplicate of the point may have the lower
    // index.
    EXPECT_EQ(neighbourHood.getNeighbourPosition(0), points[42]);
    EXPECT_EQ(neighbourHood.getSquaredDistance(0), 0.0f);
    EXPECT_EQ(neighbourHood.getNofNeighbours(), 4u);
    EXPECT_EQ(neighbourHood.getSourcePoint(), points[42]);
}

TEST(NeighbourHood, AllPositionsFindTheirNeighboursThemselvesFirstForAnyThreadCount)
{
    const std::vector<Vector3D> points = testPoints();
    const unsigned int n = static_cast<unsigned int>(points.size());
    const unsigned int k = 9;
    for (int threads : {1, 4})
    {
        // The pool is shared by the process, so the count is set before each search. One and four
        // threads have to give identical rows.
        WorkerPool::getInstance()->setThreadCount(threads);
        NeighbourHood neighbourHood(points.data(), n);
        // Row p starts at p * k and lists the neighbours of position p, nearest first; the
        // distances are laid out alike.
        std::vector<unsigned int> rows(n * k);
        std::vector<float> distances(n * k);
        ASSERT_EQ(neighbourHood.getNeighboursOfAllPositions(k, rows.data(), distances.data()), k);
        // Each brute force query sorts the whole set, so only one position in seven is compared.
        for (unsigned int p = 0; p < n; p += 7)
        {
            // Passing p as `self` expects a duplicated point to list itself before its twin,
            // although both are at distance 0.
            const std::vector<unsigned int> expected = bruteForce(points, points[p], k, p);
            ASSERT_EQ(rows[p * k], p);
            for (unsigned int i = 0; i < k; ++i)
            {
                ASSERT_EQ(rows[p * k + i], expected[i]) << "point " << p << " neighbour " << i;
                EXPECT_EQ(distances[p * k + i], squaredDistance(points[expected[i]], points[p]));
            }
        }
    }
    // Drops the pool, and with it the thread count set above.
    WorkerPool::destroyInstance();
}

TEST(NeighbourHood, AskingForMoreNeighboursThanPositionsIsCutToTheirNumber)
{
    const std::vector<Vector3D> points = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
    NeighbourHood neighbourHood(points.data(), 3);
    neighbourHood.setNofNeighbours(9);
    EXPECT_EQ(neighbourHood.getNofNeighbours(), 3u);
    neighbourHood.setSourcePoint(Vector3D(2.9f, 0, 0));
    // From 2.9 the points are 0.1, 1.9 and 2.9 away, which reverses their order.
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(0), 2u);
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(1), 1u);
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(2), 0u);
    // Rows are as wide as the reduced count, 3 and not 9, so nine entries are enough. The middle
    // row reads 1, 0, 2 because point 1 is 1 away from point 0 and 2 away from point 2. Distances
    // are left out, as that argument is optional.
    std::vector<unsigned int> rows(3 * 3);
    EXPECT_EQ(neighbourHood.getNeighboursOfAllPositions(9, rows.data()), 3u);
    EXPECT_EQ(rows, (std::vector<unsigned int>{0, 1, 2, 1, 0, 2, 2, 1, 0}));
}

TEST(NeighbourHood, NewPositionsReplaceTheCachedResult)
{
    const std::vector<Vector3D> many = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    const std::vector<Vector3D> few = {{10, 0, 0}, {4, 0, 0}};
    NeighbourHood neighbourHood(many.data(), 5);
    neighbourHood.setNofNeighbours(4);
    neighbourHood.setSourcePoint(Vector3D(4, 0, 0));
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(3), 1u);
    // The source point (4, 0, 0) stays, so the next reads answer for the new set without another
    // setSourcePoint: its point 1 is at distance 0 and its point 0 at 6. The neighbour count
    // shrinks from 4 to 2.
    neighbourHood.setPositions(few.data(), 2);
    EXPECT_EQ(neighbourHood.getNofPositions(), 2u);
    EXPECT_EQ(neighbourHood.getNofNeighbours(), 2u);
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(0), 1u);
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(1), 0u);
    EXPECT_EQ(neighbourHood.getPositions(), few.data());
}

TEST(NeighbourHood, AnEmptySetAnswersNothing)
{
    NeighbourHood neighbourHood(nullptr, 0);
    neighbourHood.setNofNeighbours(3);
    EXPECT_EQ(neighbourHood.getNofNeighbours(), 0u);
    neighbourHood.setSourcePoint(Vector3D(1, 2, 3));
    // With no neighbour to give, the index is 0 and the position is the source point itself, so
    // callers need the count to tell this from a real hit. No row is written, which is why a null
    // array will do below.
    EXPECT_EQ(neighbourHood.getNeighbourPositionIndex(0), 0u);
    EXPECT_EQ(neighbourHood.getNeighbourPosition(0), Vector3D(1, 2, 3));
    EXPECT_EQ(neighbourHood.getNeighboursOfAllPositions(3, nullptr), 0u);
}
