#pragma once

#include <QString>
#include <array>
#include <vector>

#include "ScanPoints.h"

class ScanProgress;

// Reads OFF meshes (OFF, COFF, NOFF, CNOFF): the vertices, with their normals and colours where
// the keyword says so, and the faces fanned into triangles. The library's OFF reader crashes on
// faces whose corners the file does not hold, so this plug-in reads OFF itself. The counts of
// the header are checked against the file before anything is allocated for them.
class OffReader
{
public:
    static bool read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error);
};
