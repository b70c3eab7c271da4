#pragma once

#include "PlyHeader.h"
#include "ScanPoints.h"

// How surfel values are named and typed as vertex properties of a PLY file.
namespace PlyFields
{

struct Entry
{
    const char* name;
    ScanPoints::Field field;
    PlyHeader::Type type;
};

// The properties this plug-in writes, in the order it writes them.
const Entry* written(int* count);

// The field a vertex property fills, or -1; also knows the names other tools use.
int fieldOf(const QByteArray& name);

inline bool isColour(int field)
{
    return (field >= ScanPoints::Red && field <= ScanPoints::Alpha) ||
           (field >= ScanPoints::SpecularRed && field <= ScanPoints::SpecularBlue);
}

} // namespace PlyFields
