#pragma once

#include <QString>

// The formats the scan plug-in reads, and how a file shows which one it is.
namespace ScanFormat
{

enum Format
{
    Ply,
    Pcd,
    Xyz,
    Obj,
    Off,
    Stl,
    // The mesh formats other tools exchange, read through Assimp.
    Gltf,
    Glb,
    Fbx,
    Collada,
    ThreeDs,
    Dxf,
    Unknown
};

inline bool isExchangeMesh(Format format)
{
    return format >= Gltf && format < Unknown;
}

// The format a file name's suffix names, or Unknown.
Format ofSuffix(const QString& fileName);
// The suffix of a format, without the dot.
const char* suffixOf(Format format);

// The format the start of a file shows: data holds its first size bytes (all of it or a window
// of it), fileSize is the whole file's size, or -1 when unknown, which leaves out the formats
// that only the size tells (binary STL, 3DS). Where the bytes fit several formats, or only
// comments fill the window, the one the suffix names is taken; Unknown when none fits.
Format recognise(const char* data, qint64 size, qint64 fileSize, Format suffix);

} // namespace ScanFormat
