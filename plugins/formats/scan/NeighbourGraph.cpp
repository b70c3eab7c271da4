/*
 * Searches all points in parallel and fills one flat table, k indices per point, each iteration
 * writing only its own row.
 */
#include "NeighbourGraph.h"

#include <algorithm>

#include "ParallelFor.h"
#include "PointSearch.h"

void NeighbourGraph::build(const PointSearch& search, int neighbourCount, int searched,
                           const Visit& visit, const ScanProgress& progress)
{
    const std::size_t n = search.size();
    k = neighbourCount;
    // Unfilled places stay -1: with k = 12 and 5 points, entries 4 to 11.
    indices.assign(n * static_cast<std::size_t>(k), -1);
    const int count = std::max(k, searched);
    parallelFor(
        n,
        [&](std::size_t i)
        {
            std::vector<int> found;
            search.nearest(i, count, found);
            std::copy_n(found.begin(), std::min<std::size_t>(found.size(), k),
                        indices.begin() + static_cast<std::ptrdiff_t>(i * k));
            if (visit)
            {
                // Called concurrently for different points, so visit must not change shared data
                // unguarded.
                visit(i, found);
            }
        },
        progress);
}
