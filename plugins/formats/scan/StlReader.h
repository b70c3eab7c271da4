#pragma once

#include <string>

namespace open3d::geometry
{
class TriangleMesh;
}
namespace open3d::io
{
struct ReadTriangleMeshOptions;
}

// Reads binary and text STL files into the library's mesh. The library's own STL path goes
// through a general importer that leaks memory on malformed text files, so this plug-in reads
// STL itself; the signature is that of the library's readers.
bool readStl(const std::string& fileName, open3d::geometry::TriangleMesh& mesh,
             const open3d::io::ReadTriangleMeshOptions& options);
