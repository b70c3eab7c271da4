#pragma once

#include "NeighbourGraph.h"
#include "ScanPoints.h"

class ScanProgress;

// Turns estimated normals so that they agree over the whole cloud: in each connected part of the
// neighbour graph the normal of the point farthest from the part's centre is turned away from
// that centre (on a closed surface that is outward), and the choice spreads along a minimum
// spanning tree whose edges join the most nearly parallel normals first.
class NormalOrienter
{
public:
    static void orient(ScanPoints& points, const NeighbourGraph& graph,
                       const ScanProgress& progress);
};
