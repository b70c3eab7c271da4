#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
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
// The same tetrahedron written by Assimp's exporter of that id ("gltf2", "glb2", "collada",
// "fbx", "3ds", ...) to path: a mesh around the origin, with a material of the given
// colour, placed by its node. False when the exporter failed.
bool exportTetrahedron(const char* format, const QString& path, QRgb colour);
// The bytes of such a file with that suffix; empty when the exporter failed.
QByteArray exportedTetrahedron(const char* format, const char* suffix);
// The same tetrahedron as Open3D writes it in binary STL (whose header does not say "solid").
QByteArray open3dStl();
// Four points with normals and colours as Open3D writes them in binary PCD, compressed or not.
QByteArray open3dPcd(bool compressed);
// The same tetrahedron as a DXF drawing of 3D faces, as CAD programs write it.
QByteArray tetrahedronDxf();
// The same tetrahedron as a glTF file whose buffer lies in another file of the given name.
QByteArray tetrahedronGltf(const QString& bufferUri);
// The buffer of that glTF file.
QByteArray tetrahedronGltfBuffer();

} // namespace ScanFiles
