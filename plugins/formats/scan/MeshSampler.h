#pragma once

#include <QString>
#include <array>
#include <vector>

#include "ScanPoints.h"

class FileReadControl;

// Samples a mesh evenly into points with the library, with face normals (interpolated vertex
// normals where the file gives them) and interpolated vertex colours. A mesh without faces
// gives its vertices.
class MeshSampler
{
public:
    // Samples the mesh of the given vertices and triangles; the samples replace the vertices.
    // Progress runs from 'from' to 'to'. False when the library failed, or the read was
    // cancelled (control may be null).
    static bool sample(ScanPoints& points, const std::vector<std::array<int, 3>>& triangles,
                       int surfels, int from, int to, QString* error,
                       const FileReadControl* control = nullptr);
};

namespace open3d::geometry
{
class PointCloud;
}

// Adds the library's points, with their normals and colours where it has them.
void appendCloud(const open3d::geometry::PointCloud& cloud, ScanPoints& points);
