/*
 * Translates between property names and surfel fields by two tables: entries serves writing and
 * reading, aliases reading alone. A name is looked up in entries first and then in aliases, by
 * exact spelling and case, so several names can lead to the same field.
 */
#include "PlyFields.h"

namespace PlyFields
{

namespace
{

// The order of the rows is the order of the properties in a written file, so moving a row changes
// the layout. Colours have the byte type, the other values are floats. A row added here is found
// by fieldOf() as well.
const Entry entries[] = {
    {"x", ScanPoints::X, PlyHeader::Float32},
    {"y", ScanPoints::Y, PlyHeader::Float32},
    {"z", ScanPoints::Z, PlyHeader::Float32},
    {"nx", ScanPoints::NormalX, PlyHeader::Float32},
    {"ny", ScanPoints::NormalY, PlyHeader::Float32},
    {"nz", ScanPoints::NormalZ, PlyHeader::Float32},
    {"red", ScanPoints::Red, PlyHeader::UInt8},
    {"green", ScanPoints::Green, PlyHeader::UInt8},
    {"blue", ScanPoints::Blue, PlyHeader::UInt8},
    {"alpha", ScanPoints::Alpha, PlyHeader::UInt8},
    {"radius", ScanPoints::Radius, PlyHeader::Float32},
    {"specular_red", ScanPoints::SpecularRed, PlyHeader::UInt8},
    {"specular_green", ScanPoints::SpecularGreen, PlyHeader::UInt8},
    {"specular_blue", ScanPoints::SpecularBlue, PlyHeader::UInt8},
    {"ambient_coefficient", ScanPoints::AmbientCoefficient, PlyHeader::Float32},
    {"diffuse_coefficient", ScanPoints::DiffuseCoefficient, PlyHeader::Float32},
    {"specular_coefficient", ScanPoints::SpecularCoefficient, PlyHeader::Float32},
    {"shininess", ScanPoints::Shininess, PlyHeader::Float32},
    {"texture_u", ScanPoints::TextureU, PlyHeader::Float32},
    {"texture_v", ScanPoints::TextureV, PlyHeader::Float32},
};

// Names other tools write for the same values: PCL's normals, the colours of the Stanford range
// scans, Blender's texture coordinates. Other single letters ("a", "b") are not guessed at.
const struct
{
    const char* name;
    ScanPoints::Field field;
} aliases[] = {
    {"normal_x", ScanPoints::NormalX},    {"normal_y", ScanPoints::NormalY},
    {"normal_z", ScanPoints::NormalZ},    {"diffuse_red", ScanPoints::Red},
    {"diffuse_green", ScanPoints::Green}, {"diffuse_blue", ScanPoints::Blue},
    {"s", ScanPoints::TextureU},          {"t", ScanPoints::TextureV},
};

} // namespace

const Entry* written(int* count)
{
    *count = static_cast<int>(sizeof(entries) / sizeof(entries[0]));
    // The table lasts as long as the program; the caller does not own it.
    return entries;
}

int fieldOf(const QByteArray& name)
{
    for (const Entry& entry : entries)
    {
        if (name == entry.name)
        {
            return entry.field;
        }
    }
    for (const auto& alias : aliases)
    {
        if (name == alias.name)
        {
            return alias.field;
        }
    }
    // The vertex reader takes this as a property to pass over, not as an error.
    return -1;
}

} // namespace PlyFields
