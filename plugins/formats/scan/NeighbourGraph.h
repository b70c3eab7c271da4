#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class PointSearch;
class ScanProgress;

// The k nearest neighbours of every point (the point itself left out), found on all cores.
class NeighbourGraph
{
public:
    // Each point's search result, nearest first, before the graph keeps its first k.
    using Visit = std::function<void(std::size_t point, const std::vector<int>& nearest)>;

    // A search for 'searched' neighbours, at least k, hands each point's whole result to visit on
    // the way, so that work on a larger neighbourhood costs no second search.
    void build(const PointSearch& search, int k, int searched, const Visit& visit,
               const ScanProgress& progress);

    int getK() const { return k; }
    // k indices, nearest first; -1 where a cloud has fewer than k + 1 points.
    const int* neighbours(std::size_t point) const { return indices.data() + point * k; }

private:
    int k = 0;
    std::vector<int> indices;
};
