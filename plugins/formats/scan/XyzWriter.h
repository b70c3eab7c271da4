#pragma once

#include <QString>

class SurfelCollection;

// Writes surfels as XYZ text, one a line: x y z nx ny nz r g b, the coordinates with the nine
// digits that read back as the same floats, the colour from 0 to 255.
class XyzWriter
{
public:
    // False with error set when the file cannot be written whole; the previous file then stays.
    static bool write(const QString& fileName, SurfelCollection* surfels, QString* error);
};
