/*
 * Wraps the ANN library, which computes in double, behind float arrays. The constructor copies the
 * points into ANN's own array and builds the tree over it; a search widens the query, lets ANN
 * fill buffers kept with the tree and narrows the results into the caller's arrays.
 */
#include "AnnFloat.h"

#include <ANN/ANN.h>

#include <vector>

namespace AnnFloat
{

// The coordinates start at zero. All points share one block: with dim 3, point 2 starts at float
// 6. Returns null if either count is not positive.
ANNpointArray annAllocPts(int n, int dim)
{
    if (n <= 0 || dim <= 0)
    {
        return nullptr;
    }
    float* block = new float[static_cast<size_t>(n) * static_cast<size_t>(dim)]();
    ANNpointArray points = new ANNpoint[static_cast<size_t>(n)];
    for (int i = 0; i < n; ++i)
    {
        points[i] = block + static_cast<size_t>(i) * static_cast<size_t>(dim);
    }
    return points;
}

void annDeallocPts(ANNpointArray& points)
{
    if (points != nullptr)
    {
        // The first pointer is taken as the start of the whole block, so callers must not reorder
        // the point pointers.
        delete[] points[0];
        delete[] points;
        points = nullptr;
    }
}

struct KdTree::Data
{
    ::ANNpointArray points = nullptr;
    ::ANNkd_tree* tree = nullptr;
    // ANN's search needs writable buffers; the tree itself is not changed by a search.
    mutable std::vector<ANNcoord> query;
    // Shared by all searches of this tree, so two threads must not search the same tree at once.
    mutable std::vector<ANNidx> indices;
    mutable std::vector<ANNdist> distances;
};

// A null source or a count below one gives an empty tree: n is 0 and no ANN tree is built.
KdTree::KdTree(ANNpointArray source, int n, int dim, int bucketSize, int splitRule)
    : data(std::make_unique<Data>()), n(n > 0 && source != nullptr ? n : 0), dim(dim)
{
    data->query.resize(static_cast<size_t>(dim > 0 ? dim : 1));
    if (this->n == 0)
    {
        return;
    }
    data->points = ::annAllocPts(this->n, dim);
    for (int i = 0; i < this->n; ++i)
    {
        for (int d = 0; d < dim; ++d)
        {
            data->points[i][d] = source[i][d];
        }
    }
    // ANN refers to the point array instead of copying it, so data->points has to outlive the
    // tree.
    data->tree = new ::ANNkd_tree(data->points, this->n, dim, bucketSize,
                                  static_cast<ANNsplitRule>(splitRule));
}

KdTree::~KdTree()
{
    // The tree goes first because it still refers to the points.
    delete data->tree;
    if (data->points != nullptr)
    {
        ::annDeallocPts(data->points);
    }
}

void KdTree::annkSearch(const float* query, int k, int* indices, float* squaredDistances,
                        double eps) const
{
    const int found = k < n ? k : n;
    // With k 5 and 3 points, entries 3 and 4 get index -1 and distance 0, so callers must test the
    // index, not the distance.
    for (int i = found; i < k; ++i)
    {
        indices[i] = -1;
        squaredDistances[i] = 0.0f;
    }
    // Also keeps an empty tree, whose tree pointer is null, from being searched.
    if (found <= 0)
    {
        return;
    }
    for (int d = 0; d < dim; ++d)
    {
        data->query[static_cast<size_t>(d)] = query[d];
    }
    data->indices.resize(static_cast<size_t>(found));
    data->distances.resize(static_cast<size_t>(found));
    data->tree->annkSearch(data->query.data(), found, data->indices.data(), data->distances.data(),
                           eps);
    for (int i = 0; i < found; ++i)
    {
        indices[i] = data->indices[static_cast<size_t>(i)];
        squaredDistances[i] = static_cast<float>(data->distances[static_cast<size_t>(i)]);
    }
}

} // namespace AnnFloat
