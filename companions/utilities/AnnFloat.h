#pragma once

#include <memory>

#include "utilities_export.h"

class ANNkd_tree;

// Exact k-nearest-neighbour search with float coordinates and squared float distances, on
// the ANN library (which works in double precision).
namespace AnnFloat
{

typedef float* ANNpoint;
typedef ANNpoint* ANNpointArray;

// n points of dim floats each, contiguous; free with annDeallocPts.
UTILITIES_EXPORT ANNpointArray annAllocPts(int n, int dim);
UTILITIES_EXPORT void annDeallocPts(ANNpointArray& points);

// ANN's split rules; 5 lets ANN choose.
enum SplitRule
{
    ANN_KD_STD = 0,
    ANN_KD_MIDPT = 1,
    ANN_KD_FAIR = 2,
    ANN_KD_SL_MIDPT = 3,
    ANN_KD_SL_FAIR = 4,
    ANN_KD_SUGGEST = 5
};

class UTILITIES_EXPORT KdTree
{
public:
    // The tree keeps its own copy of the points.
    KdTree(ANNpointArray points, int n, int dim, int bucketSize = 1,
           int splitRule = ANN_KD_SUGGEST);
    ~KdTree();
    KdTree(const KdTree&) = delete;
    KdTree& operator=(const KdTree&) = delete;

    int getNofPoints() const { return n; }
    int getDimension() const { return dim; }

    // The k nearest points to query, nearest first: their indices and squared distances.
    // k larger than the number of points is cut to it; the remaining entries get index -1.
    void annkSearch(const float* query, int k, int* indices, float* squaredDistances,
                    double eps = 0.0) const;

private:
    struct Data;
    std::unique_ptr<Data> data;
    int n;
    int dim;
};

} // namespace AnnFloat
