#pragma once

#include <QString>

#include "ScanPoints.h"

class ScanProgress;

// Reads plain text points, one a line: x y z, optionally followed by a normal, by a colour, or
// by both (x y z nx ny nz r g b). Lines starting with # or // are comments; other lines that
// are not points like the first one are passed over and counted in skippedLines. A cancelled
// read stops with the points read so far.
class XyzReader
{
public:
    static void read(const uchar* data, qint64 size, ScanPoints& points,
                     const ScanProgress& progress);
};
