#include "ScanCodec.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <open3d/geometry/PointCloud.h>
#include <open3d/io/PointCloudIO.h>

#include "FileTools.h"
#include "MeshSampler.h"
#include "ObjReader.h"
#include "OffReader.h"
#include "PlyHeader.h"
#include "PlyPointReader.h"
#include "PlyWriter.h"
#include "PointCloudCompleter.h"
#include "ScanFileCheck.h"
#include "ScanLog.h"
#include "ScanOptions.h"
#include "ScanOptionsDialog.h"
#include "ScanPoints.h"
#include "ScanProgress.h"
#include "StatusBar.h"
#include "StlReader.h"
#include "Surfel1.h"
#include "XyzReader.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

const int messageTimeout = 5000;
// Progress: reading up to here, then normals and radii up to 90, then the surfels.
const int readShare = 40;

bool startsWith(const char* data, int size, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    return size >= length && std::memcmp(data, text, static_cast<std::size_t>(length)) == 0;
}

bool isNumberLine(const char* begin, const char* end)
{
    bool digit = false;
    for (const char* c = begin; c < end; ++c)
    {
        if (*c >= '0' && *c <= '9')
        {
            digit = true;
        }
        else if (std::strchr("+-.eE \t\r,", *c) == nullptr)
        {
            return false;
        }
    }
    return digit;
}

bool isObjLine(const char* begin, const char* end)
{
    static const char* const keywords[] = {"v ", "vn ", "vt ",     "f ",     "o ",
                                           "g ", "s ",  "mtllib ", "usemtl "};
    for (const char* keyword : keywords)
    {
        if (startsWith(begin, static_cast<int>(end - begin), keyword))
        {
            return true;
        }
    }
    return false;
}

int channel(float value)
{
    // Written as comparisons: this runs for every point of large files.
    return value > 0.0f ? (value < 255.0f ? static_cast<int>(value + 0.5f) : 255) : 0;
}

QRgb colour(const float* p, int red, int alpha)
{
    return qRgba(channel(p[red]), channel(p[red + 1]), channel(p[red + 2]),
                 alpha < 0 ? 255 : channel(p[alpha]));
}

// Unit normals stay exactly as they are, so that a file written by this plug-in reads back
// unchanged.
Vector3D unitNormal(const float* p)
{
    Vector3D normal(p[ScanPoints::NormalX], p[ScanPoints::NormalY], p[ScanPoints::NormalZ]);
    const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (length > 0.0f && std::fabs(length - 1.0f) > 1e-5f)
    {
        normal = normal / length;
    }
    return normal;
}

// Reads a whole file into memory, mapped where the system allows.
class FileBytes
{
public:
    explicit FileBytes(const QString& fileName) : file(fileName) {}
    bool open()
    {
        if (!file.open(QIODevice::ReadOnly))
        {
            return false;
        }
        size = file.size();
        if (size == 0)
        {
            return true;
        }
        data = file.map(0, size);
        if (data == nullptr)
        {
            copy = file.readAll();
            data = reinterpret_cast<uchar*>(copy.data());
            return copy.size() == size;
        }
        return true;
    }
    const uchar* data = nullptr;
    qint64 size = 0;

private:
    QFile file;
    QByteArray copy;
};

} // namespace

ScanCodec::ScanCodec()
{
    routeLibraryMessages();
}

ScanCodec::Format ScanCodec::recognise(const char* data, int size)
{
    if (startsWith(data, size, "ply\n") || startsWith(data, size, "ply\r\n"))
    {
        return Ply;
    }
    if (startsWith(data, size, "# .PCD") || startsWith(data, size, "VERSION") ||
        startsWith(data, size, "FIELDS"))
    {
        return Pcd;
    }
    if (startsWith(data, size, "solid"))
    {
        return Stl;
    }
    // The first line that is not a comment decides between the text formats.
    const char* end = data + size;
    const char* line = data;
    while (line < end)
    {
        const char* lineEnd = std::find(line, end, '\n');
        if (*line != '#')
        {
            const QByteArray first =
                QByteArray(line, static_cast<int>(lineEnd - line)).simplified();
            const QByteArray keyword = first.split(' ').first();
            if (keyword.endsWith("OFF") && keyword.size() <= 5)
            {
                return Off;
            }
            if (isObjLine(line, lineEnd))
            {
                return Obj;
            }
            // A line cut off by the end of the header still has to look like numbers.
            if (isNumberLine(line, lineEnd))
            {
                return Xyz;
            }
            return Unknown;
        }
        line = lineEnd + 1;
    }
    return Unknown;
}

ScanCodec::Format ScanCodec::formatOfSuffix(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    static const struct
    {
        const char* suffix;
        Format format;
    } suffixes[] = {{"ply", Ply},    {"pcd", Pcd}, {"xyz", Xyz}, {"xyzn", Xyz},
                    {"xyzrgb", Xyz}, {"txt", Xyz}, {"pts", Xyz}, {"asc", Xyz},
                    {"obj", Obj},    {"off", Off}, {"stl", Stl}};
    for (const auto& entry : suffixes)
    {
        if (suffix == QLatin1String(entry.suffix))
        {
            return entry.format;
        }
    }
    return Unknown;
}

bool ScanCodec::isReadable(const char* header)
{
    return header != nullptr && recognise(header, 64) != Unknown;
}

bool ScanCodec::readPoints(const QString& fileName, ScanPoints& points, QString* error)
{
    FileBytes bytes(fileName);
    if (!bytes.open())
    {
        *error = tr("the file cannot be opened");
        return false;
    }
    if (bytes.size == 0)
    {
        *error = tr("the file is empty");
        return false;
    }
    Format format = formatOfSuffix(fileName);
    const Format content = recognise(reinterpret_cast<const char*>(bytes.data),
                                     static_cast<int>(std::min<qint64>(bytes.size, 64)));
    // The content wins where it is plain; an unknown suffix is read as what the content shows.
    if (format == Unknown || content == Ply || content == Pcd)
    {
        format = content;
    }
    const ScanProgress reading(tr("Reading %1").arg(FileTools::getFileName(fileName)), 0,
                               readShare);
    switch (format)
    {
    case Ply:
    {
        PlyHeader header;
        const QByteArray start =
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data),
                                    static_cast<int>(std::min<qint64>(bytes.size, (1 << 20) + 16)));
        if (!header.parse(start, bytes.size))
        {
            *error = header.error;
            return false;
        }
        const PlyHeader::Element* faces = header.find("face");
        if (faces == nullptr || faces->count == 0)
        {
            return PlyPointReader::read(bytes.data, bytes.size, header, points, nullptr, reading,
                                        error);
        }
        // Meshes are read here too: the library's PLY mesh reader crashes on faces whose
        // corners the file does not hold.
        std::vector<std::array<int, 3>> triangles;
        return PlyPointReader::read(
                   bytes.data, bytes.size, header, points, &triangles,
                   ScanProgress(tr("Reading %1").arg(FileTools::getFileName(fileName)), 0,
                                readShare * 3 / 4),
                   error) &&
               MeshSampler::sample(points, triangles, ScanOptions::getMeshSurfels(),
                                   readShare * 3 / 4, readShare, error);
    }
    case Xyz:
        return XyzReader::read(bytes.data, bytes.size, points, reading, error);
    case Pcd:
    {
        if (!ScanFileCheck::checkPcd(bytes.data, bytes.size, error))
        {
            return false;
        }
        try
        {
            open3d::geometry::PointCloud cloud;
            open3d::io::ReadPointCloudOption options("pcd");
            options.update_progress = [&reading](double percent)
            {
                reading.set(percent / 100.0);
                return true;
            };
            if (!open3d::io::ReadPointCloud(QFile::encodeName(fileName).toStdString(), cloud,
                                            options))
            {
                *error = tr("the PCD data does not parse");
                return false;
            }
            appendCloud(cloud, points);
        }
        catch (const std::exception& exception)
        {
            qCDebug(scanLog) << "ScanCodec: readPoints:" << exception.what();
            *error = tr("the PCD data does not parse");
            return false;
        }
        return true;
    }
    case Off:
    case Obj:
    case Stl:
    {
        // The library's readers of these formats crash or leak on malformed files; this
        // plug-in reads them and hands the library only sound triangles to sample.
        if (format == Stl && !ScanFileCheck::checkStl(bytes.data, bytes.size, error))
        {
            return false;
        }
        std::vector<std::array<int, 3>> triangles;
        const ScanProgress meshReading(tr("Reading %1").arg(FileTools::getFileName(fileName)), 0,
                                       readShare * 3 / 4);
        const bool read =
            format == Off
                ? OffReader::read(bytes.data, bytes.size, points, triangles, meshReading, error)
            : format == Obj
                ? ObjReader::read(bytes.data, bytes.size, points, triangles, meshReading, error)
                : StlReader::read(bytes.data, bytes.size, points, triangles, meshReading, error);
        return read && MeshSampler::sample(points, triangles, ScanOptions::getMeshSurfels(),
                                           readShare * 3 / 4, readShare, error);
    }
    case Unknown:
        break;
    }
    *error = tr("the format is not known");
    return false;
}

Object* ScanCodec::makeObject(const QString& fileName, const ScanPoints& points)
{
    auto* object = new Object(FileTools::getFileNameWithoutSuffix(fileName));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const int alpha = points.has(ScanPoints::Alpha) ? ScanPoints::Alpha : -1;
    const int specularAlpha = -1;
    const std::size_t n = points.size();
    const ScanProgress progress(tr("Making surfels"), 90, 100);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float* p = points.point(i);
        collection->addSurfel(
            Vector3D(p[ScanPoints::X], p[ScanPoints::Y], p[ScanPoints::Z]), unitNormal(p),
            Vector3D(), Vector3D(), p[ScanPoints::Radius], colour(p, ScanPoints::Red, alpha),
            colour(p, ScanPoints::SpecularRed, specularAlpha), 0, p[ScanPoints::AmbientCoefficient],
            p[ScanPoints::DiffuseCoefficient], p[ScanPoints::SpecularCoefficient],
            p[ScanPoints::Shininess], {p[ScanPoints::TextureU], p[ScanPoints::TextureV]}, false);
        if (i % 65536 == 65535)
        {
            progress.set(static_cast<double>(i) / static_cast<double>(n));
        }
    }
    return object;
}

bool ScanCodec::refuse(const QString& reason)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->setProgress(100, true);
    readReport = reason;
    statusBar->showMessage(reason, messageTimeout);
    return false;
}

bool ScanCodec::readFromFile(QString fileName, bool add)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->resetProgress();
    readReport.clear();
    const QString name = FileTools::getFileName(fileName);
    ScanPoints points;
    QString error;
    if (!readPoints(fileName, points, &error))
    {
        return refuse(tr("Cannot read %1: %2").arg(name, error));
    }
    const std::size_t dropped = points.dropInvalid();
    if (points.size() == 0)
    {
        return refuse(dropped > 0 ? tr("Cannot read %1: no point has valid coordinates").arg(name)
                                  : tr("Cannot read %1: it holds no points").arg(name));
    }
    if (!PointCloudCompleter::complete(points, readShare))
    {
        return refuse(tr("Cannot read %1: normals and radii could not be estimated").arg(name));
    }
    std::unique_ptr<Object> object(makeObject(fileName, points));
    statusBar->setProgress(100, true);

    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(true);
    scene->setSurfelPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    if (!add)
    {
        scene->reset(true, false);
    }
    scene->addObject(object.release(), true, true);
    QString message = tr("Read %L1 surfels from %2").arg(points.size()).arg(name);
    if (dropped > 0)
    {
        readReport = (dropped == 1 ? tr("dropped %L1 point with invalid coordinates")
                                   : tr("dropped %L1 points with invalid coordinates"))
                         .arg(dropped);
        message += QStringLiteral("; ") + readReport;
    }
    statusBar->showMessage(message, messageTimeout);
    return true;
}

bool ScanCodec::writeToFile(QString fileName, bool)
{
    StatusBar* statusBar = StatusBar::getInstance();
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        statusBar->showMessage(tr("There is no object to save"), messageTimeout);
        return false;
    }
    QString error;
    if (!PlyWriter::write(fileName, object->getSurfelCollection(), &error))
    {
        statusBar->showMessage(tr("Cannot write %1: %2").arg(fileName, error), messageTimeout);
        return false;
    }
    return true;
}

void ScanCodec::customize(QWidget* parent)
{
    ScanOptionsDialog dialog(parent);
    dialog.exec();
}
