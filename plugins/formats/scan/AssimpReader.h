#pragma once

#include <QString>
#include <array>
#include <vector>

#include "ScanPoints.h"

class ScanProgress;

// Reads the meshes of the formats other tools exchange (glTF and GLB, FBX, COLLADA, 3DS, DXF)
// through Assimp: every triangle of every mesh, placed where the scene's nodes put it, with the
// normals and colours the file gives at the corners, else the colour of the mesh's material. The
// files a model refers to (glTF buffers, ...) are read only from its own folder and the folders
// below it.
class AssimpReader
{
public:
    // suffix: that of the file's format, which may differ from the name's.
    static bool read(const QString& fileName, const char* suffix, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error);
};
