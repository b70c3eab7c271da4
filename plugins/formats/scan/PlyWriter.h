#pragma once

#include <QString>

class SurfelCollection;

// Writes surfels as the vertices of a binary little-endian PLY file, with every attribute a
// surfel of the scene keeps, the radius as a property of its own.
class PlyWriter
{
public:
    // False with error set when the file cannot be written whole; the previous file then stays.
    static bool write(const QString& fileName, SurfelCollection* surfels, QString* error);
};
