#pragma once

#include "NeighbourGraph.h"
#include "ScanPoints.h"

class ScanProgress;

// Turns estimated normals so that they agree over the whole cloud: in each connected part of the
// neighbour graph the side spreads along a minimum spanning tree whose edges join the most
// nearly parallel normals along the surface first, and the part as a whole then faces out of
// what it encloses. A cancelled read leaves the normals half turned.
class NormalOrienter
{
public:
    static void orient(ScanPoints& points, const NeighbourGraph& graph,
                       const ScanProgress& progress);
};
