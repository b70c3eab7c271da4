#pragma once

#include <cstddef>
#include <vector>

#include "ScanPoints.h"

class ScanProgress;

// The k nearest neighbours of every point (the point itself left out), found with the
// library's kd-tree on all cores.
class NeighbourGraph
{
public:
    // False when the search failed; the graph is then empty.
    bool build(const ScanPoints& points, int k, const ScanProgress& progress);

    int getK() const { return k; }
    // k indices, nearest first; -1 where a cloud has fewer than k + 1 points.
    const int* neighbours(std::size_t point) const { return indices.data() + point * k; }

private:
    int k = 0;
    std::vector<int> indices;
};
