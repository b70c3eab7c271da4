#pragma once

#include <QString>
#include <array>
#include <vector>

#include "ScanPoints.h"

class ScanProgress;

// Reads the vertices (with colours where every vertex line has them) and faces of OBJ files;
// faces are fanned into triangles, corners may be negative (counted from the last vertex).
// The library's OBJ reader crashes on faces and normals out of range, so this plug-in reads
// OBJ itself. Normals, texture coordinates and materials are not used: faces give the normals.
class ObjReader
{
public:
    static bool read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error);
};
