/*
 * Reads scans and meshes into one scene object, and saves the active object as PLY or XYZ.
 * readFile() runs the stages in order: readPoints() picks a reader by content and samples meshes,
 * invalid points are dropped, PointCloudCompleter adds normals and radii, and makeObject() turns
 * the points into surfels. The scene is not changed until applyRead() gets the result. A cancelled
 * read yields null without a message, while a failure goes through refuse(), which shows the
 * reason and keeps it in readReport.
 */
#include "ScanCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <open3d/geometry/PointCloud.h>
#include <open3d/io/PointCloudIO.h>

#include "AssimpReader.h"
#include "FileTools.h"
#include "MeshSampler.h"
#include "ObjReader.h"
#include "OffReader.h"
#include "PlyHeader.h"
#include "PlyPointReader.h"
#include "PlyWriter.h"
#include "PointCloudCompleter.h"
#include "ScanFileCheck.h"
#include "ScanFormat.h"
#include "ScanLog.h"
#include "ScanOptions.h"
#include "ScanOptionsDialog.h"
#include "ScanPoints.h"
#include "ScanProgress.h"
#include "StatusBar.h"
#include "StlReader.h"
#include "Surfel1.h"
#include "XyzReader.h"
#include "XyzWriter.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FileReadControl.h"

namespace
{

const int messageTimeout = 5000;
// Progress: reading up to here, then normals and radii up to 90, then the surfels.
const int readShare = 40;

QString skippedLines(std::size_t count)
{
    return (count == 1 ? ScanCodec::tr("skipped %L1 line that is not a point")
                       : ScanCodec::tr("skipped %L1 lines that are not points"))
        .arg(count);
}

// Rounds to the nearest integer and clamps to 0 to 255: 127.4 gives 127, 254.6 gives 255 and 300
// gives 255. NaN fails the first comparison and gives 0.
int channel(float value)
{
    // Written as comparisons: this runs for every point of large files.
    return value > 0.0f ? (value < 255.0f ? static_cast<int>(value + 0.5f) : 255) : 0;
}

// Takes green and blue from the two fields after red, so each colour's fields must stay
// consecutive in ScanPoints. A negative alpha index means there is no such field, and the colour
// is opaque.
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
    // A length of 1.000005 counts as unit and is kept, while (0, 0, 2) becomes (0, 0, 1). A zero
    // normal is returned as it is, since dividing by its length would give NaN.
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
    // True for an empty file too, with data left null, so callers have to test size before they
    // use data.
    bool open()
    {
        if (!file.open(QIODevice::ReadOnly))
        {
            return false;
        }
        size = file.size();
        // An empty file cannot be mapped, so it is settled before the attempt.
        if (size == 0)
        {
            return true;
        }
        // The mapping belongs to the QFile member, so data is valid only as long as this object
        // lives.
        data = file.map(0, size);
        if (data == nullptr)
        {
            copy = file.readAll();
            data = reinterpret_cast<uchar*>(copy.data());
            // A short read counts as a failure, since size is what the readers take as the length
            // of data.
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

bool ScanCodec::isReadable(const char* header)
{
    // The caller's buffer must hold at least 64 bytes. Neither the file size nor the suffix is
    // known here, so the content alone decides.
    return header != nullptr &&
           ScanFormat::recognise(header, 64, -1, ScanFormat::Unknown) != ScanFormat::Unknown;
}

bool ScanCodec::isReadableFile(const QByteArray& start, qint64 fileSize, const QString& fileName)
{
    return ScanFormat::recognise(start.constData(), start.size(), fileSize,
                                 ScanFormat::ofSuffix(fileName)) != ScanFormat::Unknown;
}

// Point formats fill points directly. Mesh formats fill points with corners and triangles with
// their indices, and MeshSampler then works on both. After a cancel this may return false with no
// error set, so the caller has to ask control before it reports anything.
bool ScanCodec::readPoints(const QString& fileName, ScanPoints& points, QString* error,
                           const FileReadControl& control)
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
    const ScanFormat::Format suffix = ScanFormat::ofSuffix(fileName);
    // The content goes first and the suffix is only a hint. The probe is cut to probeWindow, as in
    // isMeshFile(), so that both settle on the same format.
    ScanFormat::Format format = ScanFormat::recognise(
        reinterpret_cast<const char*>(bytes.data),
        std::min<qint64>(bytes.size, FileFormatPluginInterface::probeWindow), bytes.size, suffix);
    // Bytes that fit no format are read as the suffix says, whose reader then tells what is
    // wrong with them.
    if (format == ScanFormat::Unknown)
    {
        format = suffix;
    }
    const QString reading = tr("Reading %1").arg(FileTools::getFileName(fileName));
    // Meshes are read up to here, then sampled.
    const int meshShare = readShare * 3 / 4;
    std::vector<std::array<int, 3>> triangles;
    // Stays true for the mesh formats. PLY sets it from its header, and the XYZ and PCD cases
    // return before it is used.
    bool mesh = true;
    switch (format)
    {
    case ScanFormat::Ply:
    {
        PlyHeader header;
        // Wraps the bytes without copying them, which works because the FileBytes object outlives
        // the header parsing. The limit of 1 MiB and 16 bytes also keeps the length within int.
        const QByteArray start =
            QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data),
                                    static_cast<int>(std::min<qint64>(bytes.size, (1 << 20) + 16)));
        if (!header.parse(start, bytes.size))
        {
            *error = header.error;
            return false;
        }
        // Meshes are read here too: the library's PLY mesh reader crashes on faces whose
        // corners the file does not hold.
        const PlyHeader::Element* faces = header.find("face");
        // A PLY file with no faces, or with a face element of count 0, is a plain point cloud: it
        // gets the whole reading share and skips the sampling.
        mesh = faces != nullptr && faces->count > 0;
        if (!PlyPointReader::read(
                bytes.data, bytes.size, header, points, mesh ? &triangles : nullptr,
                ScanProgress(reading, 0, mesh ? meshShare : readShare, &control), error))
        {
            return false;
        }
        break;
    }
    case ScanFormat::Xyz:
        XyzReader::read(bytes.data, bytes.size, points,
                        ScanProgress(reading, 0, readShare, &control));
        // The reader reports no error of its own. Lines it skipped are counted in points, and a
        // file without any point is refused later in readFile().
        return !control.isCancelled();
    case ScanFormat::Pcd:
    {
        // Runs before the library opens the file, so data that fails the check never reaches its
        // parser.
        if (!ScanFileCheck::checkPcd(bytes.data, bytes.size, error))
        {
            return false;
        }
        const ScanProgress progress(reading, 0, readShare, &control);
        try
        {
            open3d::geometry::PointCloud cloud;
            // The format is named because the library would otherwise go by the suffix, which may
            // differ from what the content was recognised as.
            open3d::io::ReadPointCloudOption options("pcd");
            // False stops the library's read.
            options.update_progress = [&progress](double percent)
            {
                // The library counts from 0 to 100, ScanProgress from 0 to 1.
                progress.set(percent / 100.0);
                return !progress.isCancelled();
            };
            // The library opens the file again by its name, hence the encoded path. A cancel also
            // ends up here as false, and readFile() then ignores the error text.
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
    case ScanFormat::Off:
    case ScanFormat::Obj:
    case ScanFormat::Stl:
    {
        // The library's readers of these formats crash or leak on malformed files; this
        // plug-in reads them and hands the library only sound triangles to sample.
        if (format == ScanFormat::Stl && !ScanFileCheck::checkStl(bytes.data, bytes.size, error))
        {
            return false;
        }
        const ScanProgress progress(reading, 0, meshShare, &control);
        const bool read =
            format == ScanFormat::Off
                ? OffReader::read(bytes.data, bytes.size, points, triangles, progress, error)
            : format == ScanFormat::Obj
                ? ObjReader::read(bytes.data, bytes.size, points, triangles, progress, error)
                : StlReader::read(bytes.data, bytes.size, points, triangles, progress, error);
        if (!read)
        {
            return false;
        }
        break;
    }
    case ScanFormat::Gltf:
    case ScanFormat::Glb:
    case ScanFormat::Fbx:
    case ScanFormat::Collada:
    case ScanFormat::ThreeDs:
    case ScanFormat::Dxf:
        // This reader works from the file name, not from the bytes in memory, and is told the
        // recognised format through its suffix.
        if (!AssimpReader::read(fileName, ScanFormat::suffixOf(format), points, triangles,
                                ScanProgress(reading, 0, meshShare, &control), error))
        {
            return false;
        }
        break;
    // Reached only when neither the content nor the suffix named a format.
    case ScanFormat::Unknown:
        *error = tr("the format is not known");
        return false;
    }
    // A reader may have been stopped halfway, so its triangles must not go on to the sampling.
    if (control.isCancelled())
    {
        return false;
    }
    return !mesh || MeshSampler::sample(points, triangles, ScanOptions::getMeshSurfels(), meshShare,
                                        readShare, error, &control);
}

// Expects points that already have normals and radii. Returns null only when cancelled.
std::unique_ptr<Object> ScanCodec::makeObject(const QString& fileName, const ScanPoints& points,
                                              const FileReadControl& control)
{
    auto object = std::make_unique<Object>(FileTools::getFileNameWithoutSuffix(fileName));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    // Without an alpha field in the file the index is -1, which colour() turns into 255.
    const int alpha = points.has(ScanPoints::Alpha) ? ScanPoints::Alpha : -1;
    // Specular colours have no alpha field, so they are made opaque.
    const int specularAlpha = -1;
    const std::size_t n = points.size();
    const ScanProgress progress(tr("Making surfels"), 90, 100, &control);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float* p = points.point(i);
        collection->addSurfel(
            Vector3D(p[ScanPoints::X], p[ScanPoints::Y], p[ScanPoints::Z]), unitNormal(p),
            Vector3D(), Vector3D(), p[ScanPoints::Radius], colour(p, ScanPoints::Red, alpha),
            colour(p, ScanPoints::SpecularRed, specularAlpha), 0, p[ScanPoints::AmbientCoefficient],
            p[ScanPoints::DiffuseCoefficient], p[ScanPoints::SpecularCoefficient],
            p[ScanPoints::Shininess], {p[ScanPoints::TextureU], p[ScanPoints::TextureV]}, false);
        // True at i = 65535, 131071 and so on, which keeps the cost of progress and cancel checks
        // low. Smaller clouds run through without a check, so readFile() asks again afterwards.
        if (i % 65536 == 65535)
        {
            progress.set(static_cast<double>(i) / static_cast<double>(n));
            if (progress.isCancelled())
            {
                return nullptr;
            }
        }
    }
    return object;
}

// Returns nullptr so that readFile() can report and leave in one statement, the value converting
// to an empty result. Progress is set to 100 because a failed read would otherwise leave the bar
// where it stopped.
std::nullptr_t ScanCodec::refuse(const QString& reason)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->setProgress(100, true);
    readReport = reason;
    statusBar->showMessage(reason, messageTimeout);
    return nullptr;
}

namespace
{

// The one object of a scan, before the scene sees it.
class ScanReadResult : public FileReadResult
{
public:
    // What the status bar says when the scene has it.
    QString message;
};

} // namespace

// Null means either cancelled or refused; only a refusal leaves a text in readReport, which is
// cleared at the start. On success readReport holds the notes about skipped, dropped and merged
// data, and is empty if there were none.
std::unique_ptr<FileReadResult> ScanCodec::readFile(const QString& fileName,
                                                    const FileReadControl& control)
{
    StatusBar* statusBar = StatusBar::getInstance();
    statusBar->resetProgress();
    readReport.clear();
    // Kept in a variable so that it lasts until the function returns, across all stages that call
    // the library.
    const LibraryMessageRoute route;
    const QString name = FileTools::getFileName(fileName);
    ScanPoints points;
    QString error;
    const bool read = readPoints(fileName, points, &error, control);
    // Asked before the result of the read, because a cancelled read also returns false and is no
    // error to show.
    if (control.isCancelled())
    {
        return nullptr;
    }
    if (!read)
    {
        // Both texts are put in by one arg() call, so a file name that contains %2 is not taken
        // for a placeholder.
        return refuse(tr("Cannot read %1: %2").arg(name, error));
    }
    // Done before the completer, whose neighbour search and bounding box need valid coordinates.
    const std::size_t dropped = points.dropInvalid();
    if (points.size() == 0)
    {
        // Points that were all dropped are told apart from a file that held none, and skipped
        // lines are added as a hint that the content was something else.
        QString reason =
            dropped > 0 ? tr("no point has valid coordinates") : tr("it holds no points");
        if (points.skippedLines > 0)
        {
            reason += QStringLiteral(" (") + skippedLines(points.skippedLines) + QLatin1Char(')');
        }
        return refuse(tr("Cannot read %1: %2").arg(name, reason));
    }
    std::size_t merged = 0;
    const bool completed = PointCloudCompleter::complete(points, readShare, &merged, &control);
    if (control.isCancelled())
    {
        return nullptr;
    }
    if (!completed)
    {
        return refuse(tr("Cannot read %1: normals and radii could not be estimated").arg(name));
    }
    auto result = std::make_unique<ScanReadResult>();
    std::unique_ptr<Object> object = makeObject(fileName, points, control);
    // The second test catches a cancel after the last check inside makeObject().
    if (object == nullptr || control.isCancelled())
    {
        return nullptr;
    }
    result->objects.push_back(std::move(object));
    statusBar->setProgress(100, true);

    // What was passed over, in the order of reading, as the window adds it to its own message.
    QStringList notes;
    if (points.skippedLines > 0)
    {
        notes << skippedLines(points.skippedLines);
    }
    if (points.leftOutFaces > 0)
    {
        notes << (points.leftOutFaces == 1
                      ? tr("left out %L1 face with missing or invalid corners")
                      : tr("left out %L1 faces with missing or invalid corners"))
                     .arg(points.leftOutFaces);
    }
    if (dropped > 0)
    {
        notes << (dropped == 1 ? tr("dropped %L1 point with invalid coordinates")
                               : tr("dropped %L1 points with invalid coordinates"))
                     .arg(dropped);
    }
    if (merged > 0)
    {
        notes << (merged == 1 ? tr("merged %L1 duplicate point")
                              : tr("merged %L1 duplicate points"))
                     .arg(merged);
    }
    // With 2 skipped lines and 1 merged point this reads "skipped 2 lines that are not points;
    // merged 1 duplicate point".
    readReport = notes.join(QStringLiteral("; "));
    // The size is taken after dropping and merging, so it is the number of surfels made. The name
    // goes in last, so a %1 in it is not replaced.
    result->message = tr("Read %L1 surfels from %2").arg(points.size()).arg(name);
    if (!readReport.isEmpty())
    {
        result->message += QStringLiteral("; ") + readReport;
    }
    return result;
}

// Takes over the result and puts its object into the scene, replacing the old content unless add
// is set.
bool ScanCodec::applyRead(std::unique_ptr<FileReadResult> read, bool add)
{
    auto* result = dynamic_cast<ScanReadResult*>(read.get());
    // Tested before the scene is touched, so a foreign or incomplete result leaves it unchanged.
    if (result == nullptr || result->objects.size() != 1)
    {
        return false;
    }
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(true);
    scene->setSurfelPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    if (!add)
    {
        scene->reset(true, false);
    }
    // release() gives up ownership, so the result no longer deletes the object when it goes out of
    // scope here.
    scene->addObject(result->objects.front().release(), true, true);
    StatusBar::getInstance()->showMessage(result->message, messageTimeout);
    return true;
}

bool ScanCodec::writeToFile(QString fileName, bool)
{
    const ScanFormat::Format format = ScanFormat::ofSuffix(fileName);
    // A suffix that names no known format is accepted and written as PLY under the given name.
    // Known formats other than PLY and XYZ are refused, since the content would not match the
    // suffix.
    if (format != ScanFormat::Ply && format != ScanFormat::Xyz && format != ScanFormat::Unknown)
    {
        StatusBar::getInstance()->showMessage(
            tr("Cannot write %1: %2 files are read, not written; save as PLY or XYZ")
                .arg(fileName, QFileInfo(fileName).suffix().toUpper()),
            messageTimeout);
        return false;
    }
    return writeActiveObject(fileName, format == ScanFormat::Xyz);
}

// Saves only the active object, not the whole scene. Failures are shown in the status bar; success
// is left to the return value.
bool ScanCodec::writeActiveObject(const QString& fileName, bool xyz)
{
    StatusBar* statusBar = StatusBar::getInstance();
    Object* object = Scene::getInstance()->getActiveObject();
    if (object == nullptr)
    {
        statusBar->showMessage(tr("There is no object to save"), messageTimeout);
        return false;
    }
    QString error;
    SurfelCollection* surfels = object->getSurfelCollection();
    if (!(xyz ? XyzWriter::write(fileName, surfels, &error)
              : PlyWriter::write(fileName, surfels, &error)))
    {
        statusBar->showMessage(tr("Cannot write %1: %2").arg(fileName, error), messageTimeout);
        return false;
    }
    return true;
}

void ScanCodec::customize(QWidget*)
{
}

// Only meshes are sampled, so only they bring up the dialog. False means that the user closed it
// without accepting, not that the file is bad.
bool ScanCodec::askReadOptions(QWidget* parent, const QString& fileName)
{
    if (!isMeshFile(fileName))
    {
        return true;
    }
    ScanOptionsDialog dialog(parent, FileTools::getFileName(fileName));
    return dialog.exec() == QDialog::Accepted;
}

// Makes the same choice of format as readPoints(), but from the start of the file only. Whatever
// cannot be opened or parsed counts as no mesh, so no dialog appears and the read itself reports
// the error.
bool ScanCodec::isMeshFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        return false;
    }
    // A PLY header may be long (comments, many properties); the reader looks as far.
    const QByteArray start = file.read((1 << 20) + 16);
    const ScanFormat::Format suffix = ScanFormat::ofSuffix(fileName);
    ScanFormat::Format format = ScanFormat::recognise(
        start.constData(), std::min<qint64>(start.size(), FileFormatPluginInterface::probeWindow),
        file.size(), suffix);
    if (format == ScanFormat::Unknown)
    {
        format = suffix;
    }
    switch (format)
    {
    case ScanFormat::Ply:
    {
        PlyHeader header;
        if (!header.parse(start, file.size()))
        {
            return false;
        }
        const PlyHeader::Element* faces = header.find("face");
        // The same test as in readPoints(), so the dialog comes up exactly when the faces will be
        // sampled.
        return faces != nullptr && faces->count > 0;
    }
    case ScanFormat::Pcd:
    case ScanFormat::Xyz:
    case ScanFormat::Unknown:
        return false;
    // The remaining formats are those readPoints() reads as triangles. A new point format has to
    // join the cases above, or it would bring up the dialog.
    default:
        return true;
    }
}

// Accepts "samples" alone, with an integer between the two limits, both included. Anything else
// returns false and leaves the setting as it was.
bool ScanCodec::setOption(const QString& name, const QVariant& value)
{
    bool ok = false;
    const int surfels = value.toInt(&ok);
    if (name != QLatin1String("samples") || !ok || surfels < ScanOptions::smallestMeshSurfels ||
        surfels > ScanOptions::largestMeshSurfels)
    {
        return false;
    }
    // The value is shared through ScanOptions and takes effect when readPoints() next samples a
    // mesh.
    ScanOptions::setMeshSurfels(surfels);
    return true;
}
