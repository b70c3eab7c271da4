#pragma once

#include <QString>

#include "ScanPoints.h"

class ScanProgress;

// Reads plain text points, one a line: x y z, optionally followed by a normal, by a colour, or
// by both (x y z nx ny nz r g b). Lines starting with # are comments.
class XyzReader
{
public:
    static bool read(const uchar* data, qint64 size, ScanPoints& points,
                     const ScanProgress& progress, QString* error);
};
