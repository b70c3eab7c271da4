#pragma once

#include <QByteArray>
#include <QVector>

// Small files of the scan formats, made the way other tools write them.
namespace ScanFiles
{

struct Property
{
    const char* name;
    // PLY type name: "float", "double", "uchar", "int", ...
    const char* type;
};

// A PLY file of vertices; encoding is "ascii", "binary_little_endian" or "binary_big_endian".
QByteArray ply(const char* encoding, const QVector<Property>& properties,
               const QVector<QVector<double>>& rows, long long announced = -1);

// A binary STL file of the triangles (nine coordinates each).
QByteArray binaryStl(const QVector<QVector<float>>& triangles, long long announced = -1);

// A cube of side 2 around (10, -20, 5): OFF and OBJ text.
QByteArray cubeOff();
QByteArray cubeObj();
// A tetrahedron, outward facing, for STL.
QVector<QVector<float>> tetrahedron();
// The same tetrahedron as a binary PLY mesh with shared corners and a quad-free face list.
QByteArray tetrahedronPly();

} // namespace ScanFiles
