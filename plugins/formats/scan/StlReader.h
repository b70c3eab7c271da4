#pragma once

#include <QString>
#include <array>
#include <vector>

#include "ScanPoints.h"

class ScanProgress;

// Reads binary and text STL files: three corners of their own for every triangle. The
// library's STL path goes through a general importer that leaks memory on malformed text
// files, so this plug-in reads STL itself. A binary file is told by its size.
class StlReader
{
public:
    static bool read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error);
};
