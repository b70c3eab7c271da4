#include "PlyWriter.h"

#include <QSaveFile>
#include <QtEndian>
#include <vector>

#include "PlyFields.h"
#include "StatusBar.h"
#include "model/SurfelCollection.h"
#include "model/SurfelInterface.h"

namespace
{

// Surfels between two writes to the file.
const int blockSurfels = 8192;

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

bool writeAll(QSaveFile& file, const char* data, qint64 size)
{
    return file.write(data, size) == size;
}

} // namespace

bool PlyWriter::write(const QString& fileName, SurfelCollection* surfels, QString* error)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->resetProgress();
    int count = 0;
    const PlyFields::Entry* entries = PlyFields::written(&count);
    QByteArray header = "ply\nformat binary_little_endian 1.0\ncomment written by Tessaly\n";
    const unsigned int n = surfels->getNofSurfels();
    header += "element vertex " + QByteArray::number(n) + "\n";
    int recordSize = 0;
    for (int i = 0; i < count; ++i)
    {
        header += QByteArray("property ") +
                  (entries[i].type == PlyHeader::UInt8 ? "uchar " : "float ") + entries[i].name +
                  "\n";
        recordSize += PlyHeader::sizeOf(entries[i].type);
    }
    header += "end_header\n";

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !writeAll(file, header.constData(), header.size()))
    {
        *error = file.errorString();
        return false;
    }
    std::vector<uchar> block(static_cast<std::size_t>(blockSurfels) * recordSize);
    float values[ScanPoints::FieldCount];
    unsigned int done = 0;
    for (SurfelInterface* surfel = surfels->getFirstSurfel(); surfel != nullptr;)
    {
        uchar* out = block.data();
        int records = 0;
        for (; records < blockSurfels && surfel != nullptr; ++records)
        {
            fill(surfel, values);
            for (int i = 0; i < count; ++i)
            {
                const float value = values[entries[i].field];
                if (entries[i].type == PlyHeader::UInt8)
                {
                    *out++ = static_cast<uchar>(value);
                }
                else
                {
                    qToLittleEndian<float>(value, out);
                    out += 4;
                }
            }
            surfel = surfels->getNextSurfel();
        }
        if (!writeAll(file, reinterpret_cast<const char*>(block.data()), out - block.data()))
        {
            *error = file.errorString();
            return false;
        }
        done += static_cast<unsigned int>(records);
        const int progress = static_cast<int>(100.0 * done / n);
        if (progress > statusBar->getProgress())
        {
            statusBar->setProgress(progress);
        }
    }
    statusBar->setProgress(100, true);
    if (!file.commit())
    {
        *error = file.errorString();
        return false;
    }
    return true;
}
