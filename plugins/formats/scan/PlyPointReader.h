#pragma once

#include <QString>

#include "PlyHeader.h"
#include "ScanPoints.h"

class ScanProgress;

// Reads the vertex element of a PLY file, in any of its encodings and types, into points.
class PlyPointReader
{
public:
    // data holds the whole file; the header was parsed from it. False with error set when the
    // records end early or do not parse.
    static bool read(const uchar* data, qint64 size, const PlyHeader& header, ScanPoints& points,
                     const ScanProgress& progress, QString* error);
};
