#pragma once

#include "ScanPoints.h"

// Gives every point what a surfel needs and the file did not say: a normal, estimated from the
// nearest neighbours and oriented consistently over the cloud, and a radius from the spacing
// of the neighbours, large enough that the splats close the surface.
class PointCloudCompleter
{
public:
    // Progress runs from 'from' to 90. False when the library failed.
    static bool complete(ScanPoints& points, int from);

    // Neighbours for the normal estimate, for the orientation graph, and the one whose
    // distance is the radius.
    static const int normalNeighbours = 12;
    static const int graphNeighbours = 10;
    static const int radiusNeighbour = 6;
};
