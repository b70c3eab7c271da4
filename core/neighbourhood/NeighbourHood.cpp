/*
 * Keeps a search tree over the positions and caches the answer for one source point. Changing the
 * positions, k or the source only marks that answer invalid; the first accessor call afterwards
 * runs the search and later calls read its arrays. The whole-set search and the spatial order go
 * straight to the tree.
 */
#include "NeighbourHood.h"

#include <algorithm>

#include "NeighbourTree.h"

NeighbourHood::NeighbourHood(const Vector3D* positions, unsigned int count)
{
    setPositions(positions, count);
}

NeighbourHood::~NeighbourHood() = default;

void NeighbourHood::setPositions(const Vector3D* positions, unsigned int count)
{
    this->positions = positions;
    this->count = positions != nullptr ? count : 0;
    tree = std::make_unique<NeighbourTree>(positions, this->count);
    // The cached indices may lie beyond the new array.
    setNofNeighbours(k);
}

void NeighbourHood::setNofNeighbours(unsigned int k)
{
    this->k = std::min(k, count);
    resultIndices.assign(this->k, 0);
    resultDistances.assign(this->k, 0.0f);
    resultValid = false;
}

void NeighbourHood::setSourcePoint(Vector3D source)
{
    this->source = source;
    resultValid = false;
}

void NeighbourHood::query()
{
    if (!resultValid)
    {
        // With -1 as self no index gets precedence, so among equally distant positions the lower
        // index comes first.
        tree->search(source, k, -1, resultIndices.data(), resultDistances.data());
        resultValid = true;
    }
}

bool NeighbourHood::isInRange(unsigned int i) const
{
    return i < k;
}

unsigned int NeighbourHood::getNeighbourPositionIndex(unsigned int i)
{
    query();
    return isInRange(i) ? resultIndices[i] : 0;
}

Vector3D NeighbourHood::getNeighbourPosition(unsigned int i)
{
    query();
    return isInRange(i) ? positions[resultIndices[i]] : source;
}

float NeighbourHood::getSquaredDistance(unsigned int i)
{
    query();
    return isInRange(i) ? resultDistances[i] : 0.0f;
}

unsigned int NeighbourHood::getNeighboursOfAllPositions(unsigned int k, unsigned int* indices,
                                                        float* squaredDistances) const
{
    // The cut k is also the row length: asked for 8 neighbours among 5 positions, rows start 5
    // entries apart, so callers must step by the returned value.
    k = std::min(k, count);
    tree->searchAll(k, indices, squaredDistances);
    return k;
}

std::vector<unsigned int> NeighbourHood::getSpatialOrder() const
{
    return tree->getTreeOrder();
}
