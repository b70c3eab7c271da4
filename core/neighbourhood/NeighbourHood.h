#pragma once

#include <memory>
#include <vector>

#include "Vector3D.h"
#include "tessalycore_export.h"

class NeighbourTree;

// k-nearest-neighbour queries over a fixed array of positions. One query at a time is cached:
// after setSourcePoint the accessors share a single search until the source point or k
// changes. The whole-set search (getNeighboursOfAllPositions) runs on all cores.
class TESSALYCORE_EXPORT NeighbourHood
{
public:
    // The positions are not owned and must outlive the neighbourhood (or the next
    // setPositions); the search tree keeps its own copy.
    NeighbourHood(const Vector3D* positions, unsigned int count);
    ~NeighbourHood();
    NeighbourHood(const NeighbourHood&) = delete;
    NeighbourHood& operator=(const NeighbourHood&) = delete;

    // Rebuilds the tree; k is kept, cut to the new count.
    void setPositions(const Vector3D* positions, unsigned int count);
    const Vector3D* getPositions() const { return positions; }
    unsigned int getNofPositions() const { return count; }

    // A k above the number of positions is cut to it.
    void setNofNeighbours(unsigned int k);
    unsigned int getNofNeighbours() const { return k; }

    void setSourcePoint(Vector3D source);
    Vector3D getSourcePoint() const { return source; }

    // The i-th nearest position to the source point (0 = nearest), i below getNofNeighbours():
    // its index, the position itself and its squared distance to the source point. Beyond k
    // there is no answer: index 0, the source point and 0.
    unsigned int getNeighbourPositionIndex(unsigned int i);
    Vector3D getNeighbourPosition(unsigned int i);
    float getSquaredDistance(unsigned int i);

    // For every position p its k nearest positions, p itself first and then by distance, into
    // row p of indices (k entries a row; squared distances likewise when not null). k is cut to
    // the number of positions; returns the k used. Leaves the cached query alone.
    unsigned int getNeighboursOfAllPositions(unsigned int k, unsigned int* indices,
                                             float* squaredDistances = nullptr) const;

    // The position indices in an order in which positions near each other in space are mostly
    // near each other: work over all positions in this order reads memory in fewer places.
    std::vector<unsigned int> getSpatialOrder() const;

private:
    void query();
    bool isInRange(unsigned int i) const;

    const Vector3D* positions = nullptr;
    unsigned int count = 0;
    std::unique_ptr<NeighbourTree> tree;
    unsigned int k = 1;
    Vector3D source;
    std::vector<unsigned int> resultIndices;
    std::vector<float> resultDistances;
    bool resultValid = false;
};
