/*
 * Groups points into clusters of a wanted size and checks membership, centroids and averaged
 * normals. The helper builds a NeighbourHood over the points, hands it to a Cluster and copies the
 * outcome into plain vectors. The expected results follow from the order of the points: a point
 * whose nearest neighbours are all free founds a cluster with them, while one that finds a
 * neighbour taken waits and joins a cluster later. A cluster can therefore end up larger than the
 * wanted size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "neighbourhood/Cluster.h"
#include "neighbourhood/NeighbourHood.h"

namespace
{

// `positions`, `normals` and `members` have one entry per cluster, while `parents` has one per
// input point and holds the index of its cluster in the other three.
struct Clustered
{
    std::vector<Vector3D> positions;
    std::vector<Vector3D> normals;
    std::vector<unsigned int> parents;
    std::vector<unsigned int> members;
};

// Runs one clustering and returns copies of its results. The neighbourhood and the clusters work
// on the data of the vectors passed in, so normals needs as many entries as positions.
Clustered cluster(const std::vector<Vector3D>& positions, const std::vector<Vector3D>& normals,
                  unsigned int size)
{
    NeighbourHood neighbourHood(positions.data(), static_cast<unsigned int>(positions.size()));
    Cluster clusters(&neighbourHood, normals.data(), size);
    Vector3D* coarsePositions = nullptr;
    Vector3D* coarseNormals = nullptr;
    unsigned int count = 0;
    clusters.calculate(&coarsePositions, &coarseNormals, &count);
    // Copied while `clusters` still exists, so the returned vectors do not depend on the lifetime
    // of its arrays.
    Clustered result{
        {coarsePositions, coarsePositions + count}, {coarseNormals, coarseNormals + count}, {}, {}};
    for (unsigned int i = 0; i < positions.size(); ++i)
    {
        result.parents.push_back(clusters.getParentPositionIndex(i));
    }
    for (unsigned int c = 0; c < count; ++c)
    {
        result.members.push_back(clusters.getMemberCount(c));
    }
    // The neighbourhood is left with the cluster size as its neighbour count, raised to at least 1
    // and cut to the number of points. Size 0 with four points gives 1.
    EXPECT_EQ(neighbourHood.getNofNeighbours(),
              std::min<std::size_t>(std::max(size, 1u), positions.size()));
    return result;
}

const Vector3D up(0, 0, 1);

} // namespace

TEST(Cluster, TwoSeparateTriplesBecomeTwoClustersAtTheirCentroids)
{
    const std::vector<Vector3D> positions = {{0, 0, 0},  {1, 0, 0},  {0, 2, 0},
                                             {50, 0, 0}, {51, 1, 0}, {50, 2, 3}};
    const Clustered result = cluster(positions, std::vector<Vector3D>(6, up), 3);
    ASSERT_EQ(result.positions.size(), 2u);
    EXPECT_EQ(result.parents, (std::vector<unsigned int>{0, 0, 0, 1, 1, 1}));
    // The mean of the members: x = (0 + 1 + 0) / 3 and y = (0 + 2 + 0) / 3. In the second triple x
    // = (50 + 51 + 50) / 3 and z = (0 + 0 + 3) / 3.
    EXPECT_FLOAT_EQ(result.positions[0].x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(result.positions[0].y, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(result.positions[1].x, 151.0f / 3.0f);
    EXPECT_FLOAT_EQ(result.positions[1].z, 1.0f);
    EXPECT_EQ(result.normals[1], up);
    EXPECT_EQ(result.members, (std::vector<unsigned int>{3, 3}));
}

TEST(Cluster, APostponedPointJoinsTheClusterOfItsNearestTakenNeighbour)
{
    // Point 0 takes 1 and 2; point 3 finds 2 and 1 taken, waits, and joins their cluster.
    const std::vector<Vector3D> positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3.5f, 0, 0}};
    const Clustered result = cluster(positions, std::vector<Vector3D>(4, up), 3);
    ASSERT_EQ(result.positions.size(), 1u);
    EXPECT_EQ(result.parents, (std::vector<unsigned int>{0, 0, 0, 0}));
    EXPECT_EQ(result.members, (std::vector<unsigned int>{4}));
    // The late point counts in the centroid too: (0 + 1 + 2 + 3.5) / 4.
    EXPECT_FLOAT_EQ(result.positions[0].x, 6.5f / 4.0f);
}

TEST(Cluster, APostponedPointIsNoWayIntoItsCluster)
{
    // Points 6 and 7 both wait. 6 joins the left cluster through 2; 7 finds 6 first among its
    // neighbours, but 6 is not taken, so 7 joins the right cluster through 3.
    const std::vector<Vector3D> positions = {{0, 0, 0},    {1, 0, 0}, {2, 0, 0},    {6, 0, 0},
                                             {6.5f, 0, 0}, {7, 0, 0}, {3.0f, 0, 0}, {4.4f, 0, 0}};
    // Point 7 at 4.4 has point 6 at a distance of 1.4, point 3 at 1.6 and point 2 at 2.4.
    // Following 6 into its cluster would put 7 on the left.
    const Clustered result = cluster(positions, std::vector<Vector3D>(8, up), 3);
    ASSERT_EQ(result.positions.size(), 2u);
    EXPECT_EQ(result.parents, (std::vector<unsigned int>{0, 0, 0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(result.members, (std::vector<unsigned int>{4, 4}));
}

TEST(Cluster, APostponedPointCanStillBeTakenByALaterCluster)
{
    // 3 waits for the cluster of 0, 1, 2; 4 then makes a cluster of 4, 3 and 5, and 6 joins it.
    const std::vector<Vector3D> positions = {{0, 0, 0},    {1, 0, 0},    {2, 0, 0},   {2.9f, 0, 0},
                                             {3.8f, 0, 0}, {4.9f, 0, 0}, {5.9f, 0, 0}};
    // Point 3 at 2.9 has 2 and 4 as its nearest, and 2 is taken, so it waits. Point 4 at 3.8 then
    // finds 3 and 5 both free.
    const Clustered result = cluster(positions, std::vector<Vector3D>(7, up), 3);
    ASSERT_EQ(result.positions.size(), 2u);
    EXPECT_EQ(result.parents, (std::vector<unsigned int>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(result.members, (std::vector<unsigned int>{3, 4}));
}

TEST(Cluster, SizeOneKeepsEveryPointAsItsOwnCluster)
{
    const std::vector<Vector3D> positions = {{0, 0, 0}, {4, 1, 0}, {2, 2, 2}, {9, 0, 1}};
    const std::vector<Vector3D> normals = {up, Vector3D(1, 0, 0), Vector3D(0, 1, 0), up};
    // Size 0 is treated like 1. Each point is then its own single neighbour, and positions and
    // normals come out exactly as they went in.
    for (unsigned int size : {1u, 0u})
    {
        const Clustered result = cluster(positions, normals, size);
        EXPECT_EQ(result.positions, positions);
        EXPECT_EQ(result.normals, normals);
        EXPECT_EQ(result.parents, (std::vector<unsigned int>{0, 1, 2, 3}));
    }
}

// The four normals add up to zero, which has no direction; dividing by its length would give NaN
// instead of the zero vector expected here.
TEST(Cluster, NormalsThatCancelOutStayZero)
{
    const std::vector<Vector3D> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const std::vector<Vector3D> normals = {Vector3D(1, 0, 0), Vector3D(-1, 0, 0), Vector3D(0, 1, 0),
                                           Vector3D(0, -1, 0)};
    const Clustered result = cluster(positions, normals, 4);
    ASSERT_EQ(result.normals.size(), 1u);
    EXPECT_EQ(result.normals[0], Vector3D(0, 0, 0));
}

TEST(Cluster, NeverMakesMoreClustersThanTheCountOverTheSize)
{
    std::vector<Vector3D> positions;
    for (int i = 0; i < 400; ++i)
    {
        // A grid of 20 x 20 whose rows are shifted by 0, 0.01 or 0.02 in turn. Index 45 lies at x
        // = 5 + 0.02 and y = 2.
        positions.emplace_back(static_cast<float>(i % 20) + 0.01f * (i / 20 % 3),
                               static_cast<float>(i / 20), 0.0f);
    }
    const Clustered result = cluster(positions, std::vector<Vector3D>(400, up), 3);
    // Each cluster starts with three points of its own, so 400 points allow at most 133. The
    // member counts below confirm this and add up to 400, so no point is lost or counted twice.
    EXPECT_LE(result.positions.size(), 400u / 3u);
    unsigned int members = 0;
    for (unsigned int m : result.members)
    {
        EXPECT_GE(m, 3u);
        members += m;
    }
    EXPECT_EQ(members, 400u);
}
