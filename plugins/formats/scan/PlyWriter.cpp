/*
 * Turns a collection of surfels into a binary PLY file. write() builds the text header from the
 * PlyFields table and gives SurfelFileWriter a callback that packs one surfel at a time. The
 * callback has fill() spread the surfel over an array indexed by ScanPoints field, then picks
 * values from it in table order, so the header and the records follow the same table.
 */
#include "PlyWriter.h"

#include <QtEndian>

#include "PlyFields.h"
#include "SurfelFileWriter.h"
#include "model/SurfelCollection.h"
#include "model/SurfelInterface.h"

namespace
{

// Colour channels go in as 0 to 255, not 0 to 1, so the later cast to a byte gives back the same
// number.
void fill(const SurfelInterface* surfel, float* values)
{
    const Vector3D position = surfel->getPosition();
    const Vector3D normal = surfel->getNormal();
    const QRgb diffuse = surfel->getDiffuseColor();
    const QRgb specular = surfel->getSpecularColor();
    const MyGeomkit::textureCoordinate texture = surfel->getTextureCoordinate();
    values[ScanPoints::X] = position.x;
    values[ScanPoints::Y] = position.y;
    values[ScanPoints::Z] = position.z;
    values[ScanPoints::NormalX] = normal.x;
    values[ScanPoints::NormalY] = normal.y;
    values[ScanPoints::NormalZ] = normal.z;
    values[ScanPoints::Red] = static_cast<float>(qRed(diffuse));
    values[ScanPoints::Green] = static_cast<float>(qGreen(diffuse));
    values[ScanPoints::Blue] = static_cast<float>(qBlue(diffuse));
    values[ScanPoints::Alpha] = static_cast<float>(qAlpha(diffuse));
    values[ScanPoints::Radius] = surfel->getRadius();
    values[ScanPoints::SpecularRed] = static_cast<float>(qRed(specular));
    values[ScanPoints::SpecularGreen] = static_cast<float>(qGreen(specular));
    values[ScanPoints::SpecularBlue] = static_cast<float>(qBlue(specular));
    values[ScanPoints::AmbientCoefficient] = surfel->getAmbientCoefficient();
    values[ScanPoints::DiffuseCoefficient] = surfel->getDiffuseCoefficient();
    values[ScanPoints::SpecularCoefficient] = surfel->getSpecularCoefficient();
    values[ScanPoints::Shininess] = surfel->getShininess();
    values[ScanPoints::TextureU] = texture.u;
    values[ScanPoints::TextureV] = texture.v;
}

} // namespace

bool PlyWriter::write(const QString& fileName, SurfelCollection* surfels, QString* error)
{
    int count = 0;
    const PlyFields::Entry* entries = PlyFields::written(&count);
    QByteArray header = "ply\nformat binary_little_endian 1.0\ncomment written by Tessaly\n";
    // PLY readers take the number of records from this line, so it has to match the surfels that
    // follow.
    header += "element vertex " + QByteArray::number(surfels->getNofSurfels()) + "\n";
    for (int i = 0; i < count; ++i)
    {
        header += QByteArray("property ") +
                  (entries[i].type == PlyHeader::UInt8 ? "uchar " : "float ") + entries[i].name +
                  "\n";
    }
    header += "end_header\n";
    return SurfelFileWriter::write(
        fileName, header, surfels,
        [entries, count](const SurfelInterface* surfel, QByteArray& block)
        {
            // Starts without values, so each field the table names must be set in fill().
            float values[ScanPoints::FieldCount];
            fill(surfel, values);
            // Same table and order as the header's properties. Three float and three uchar
            // entries, say, would make 3 * 4 + 3 * 1 = 15 bytes, with no padding between them.
            for (int i = 0; i < count; ++i)
            {
                const float value = values[entries[i].field];
                if (entries[i].type == PlyHeader::UInt8)
                {
                    block += static_cast<char>(static_cast<uchar>(value));
                }
                else
                {
                    uchar bytes[4];
                    // Gives the byte order the header promises on any host: 1.0 becomes 00 00 80
                    // 3F.
                    qToLittleEndian<float>(value, bytes);
                    block.append(reinterpret_cast<const char*>(bytes), 4);
                }
            }
        },
        error);
}
