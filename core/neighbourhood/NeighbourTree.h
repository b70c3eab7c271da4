#pragma once

#include <vector>

#include "Vector3D.h"
#include "tessalycore_export.h"

// Exact k-nearest-neighbour search over a fixed set of points: a balanced kd-tree over a copy
// of the points, stored in tree order so that a leaf's points lie side by side in memory.
//
// The answer does not depend on the tree: points are ordered by their squared distance to the
// source (computed in floats as dx² + dy² + dz²), equal distances by index, so the result is
// the one a brute-force search would give. Searches only read the tree and may run on many
// threads at once.
class TESSALYCORE_EXPORT NeighbourTree
{
public:
    // Building runs on the program's worker pool.
    NeighbourTree(const Vector3D* positions, unsigned int count);

    unsigned int getNofPoints() const { return count; }

    // The k nearest points to source, nearest first: their indices and squared distances (either
    // array may be null). k must not exceed the number of points. Among points at the same
    // distance, self (when it is a point's index) comes first, then the lower index.
    void search(const Vector3D& source, unsigned int k, int self, unsigned int* indices,
                float* squaredDistances) const;

    // For every point p, its own k nearest points (p itself first) into row p of indices (k
    // entries a row), and their squared distances when squaredDistances is not null. Runs on the
    // program's worker pool; k must not exceed the number of points.
    void searchAll(unsigned int k, unsigned int* indices, float* squaredDistances) const;

    // The point indices in the tree's order: points near each other in space are near each other
    // in it.
    std::vector<unsigned int> getTreeOrder() const;

private:
    struct Point
    {
        float x;
        float y;
        float z;
        unsigned int index;
    };
    struct Node
    {
        float split = 0.0f;
        // 0, 1 or 2 for the coordinate a node splits; -1 for a leaf.
        int dimension = -1;
    };
    struct Candidates;

    void build(int node, unsigned int begin, unsigned int end);
    bool splitNode(int node, unsigned int begin, unsigned int end);
    void searchNode(int node, unsigned int begin, unsigned int end, const float* source,
                    double boxDistance, double* offsets, Candidates& best) const;

    unsigned int count;
    std::vector<Point> points;
    // Heap order: the children of node i are 2i + 1 and 2i + 2; a node covering [begin, end)
    // splits at (begin + end) / 2, so the shape follows from the count alone.
    std::vector<Node> nodes;
};
