#pragma once

#include <cstddef>

#include "ScanPoints.h"

class FileReadControl;

// Gives every point what a surfel needs and the file did not say: a normal, fitted to the
// nearest neighbours and oriented consistently over the cloud, and a radius from the spacing
// of the neighbours, large enough that the splats close the surface.
class PointCloudCompleter
{
public:
    // Progress runs from 'from' to 90. Points at the same place are merged first, and their
    // number is given back in merged. False when the library failed or the read was cancelled
    // (control may be null).
    static bool complete(ScanPoints& points, int from, std::size_t* merged,
                         const FileReadControl* control = nullptr);

    // Neighbours for the orientation graph, and the one whose distance is the radius.
    static const int graphNeighbours = 10;
    static const int radiusNeighbour = 6;
};
