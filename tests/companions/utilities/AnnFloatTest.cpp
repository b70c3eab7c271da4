/*
 * Compares nearest-neighbour searches in a k-d tree with results known by other means: a full scan
 * over random points, and a case small enough to work out by hand. Points are allocated with
 * annAllocPts, given to the tree, and released with annDeallocPts. A search fills two arrays of
 * the caller, indices and squared distances, nearest first, each with room for the requested
 * number of neighbours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "AnnFloat.h"

TEST(AnnFloat, FindsTheSameNeighboursAsABruteForceSearch)
{
    const int n = 500;
    const int k = 8;
    // A fixed seed makes a failure repeatable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    AnnFloat::ANNpointArray points = AnnFloat::annAllocPts(n, 3);
    for (int i = 0; i < n; ++i)
    {
        for (int d = 0; d < 3; ++d)
        {
            points[i][d] = coordinate(random);
        }
    }
    AnnFloat::KdTree tree(points, n, 3, 1, AnnFloat::ANN_KD_SUGGEST);

    for (int q = 0; q < 20; ++q)
    {
        const float query[3] = {coordinate(random), coordinate(random), coordinate(random)};
        std::vector<std::pair<float, int>> expected;
        for (int i = 0; i < n; ++i)
        {
            // The square root is left out because the tree reports squared distances too.
            float d2 = 0;
            for (int d = 0; d < 3; ++d)
            {
                d2 += (points[i][d] - query[d]) * (points[i][d] - query[d]);
            }
            expected.emplace_back(d2, i);
        }
        // Pairs sort by distance first and by index on equal distance, so the first k entries are
        // the expected neighbours in order.
        std::sort(expected.begin(), expected.end());
        int indices[k];
        float distances[k];
        // An error bound of 0.0 asks for the exact neighbours, which is needed to compare indices
        // one by one.
        tree.annkSearch(query, k, indices, distances, 0.0);
        for (int j = 0; j < k; ++j)
        {
            EXPECT_EQ(indices[j], expected[static_cast<size_t>(j)].second);
            EXPECT_NEAR(distances[j], expected[static_cast<size_t>(j)].first, 1e-3f);
        }
    }
    AnnFloat::annDeallocPts(points);
    // annDeallocPts also sets the caller's pointer to null.
    EXPECT_EQ(points, nullptr);
}

TEST(AnnFloat, AskingForMoreNeighboursThanPointsFillsTheRest)
{
    AnnFloat::ANNpointArray points = AnnFloat::annAllocPts(2, 3);
    // The order expected below needs the other coordinates to be zero. The query at x = 0.9 then
    // has squared distances 0.01 to point 1 and 0.81 to point 0.
    points[1][0] = 1;
    AnnFloat::KdTree tree(points, 2, 3);
    AnnFloat::annDeallocPts(points); // the tree keeps its own copy
    const float query[3] = {0.9f, 0, 0};
    int indices[4];
    float distances[4];
    tree.annkSearch(query, 4, indices, distances);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[1], 0);
    // Places beyond the available points get index -1, so a caller must test for it before using
    // an index.
    EXPECT_EQ(indices[2], -1);
    EXPECT_EQ(indices[3], -1);

    // A tree without points accepts a null array, and a search in it gives -1 from the first place
    // on.
    AnnFloat::KdTree empty(nullptr, 0, 3);
    empty.annkSearch(query, 1, indices, distances);
    EXPECT_EQ(indices[0], -1);
}
