#pragma once

#include <QString>
#include <array>
#include <vector>

#include "PlyHeader.h"
#include "ScanPoints.h"

class ScanProgress;

// Reads the vertices of a PLY file, in any of its encodings and types, into points, and its
// faces as triangles.
class PlyPointReader
{
public:
    // data holds the whole file; the header was parsed from it. Faces are read only when
    // triangles is given; polygons are fanned. False with error set when the records end early
    // or do not parse.
    static bool read(const uchar* data, qint64 size, const PlyHeader& header, ScanPoints& points,
                     std::vector<std::array<int, 3>>* triangles, const ScanProgress& progress,
                     QString* error);
};
