#include "AssimpReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <assimp/BaseImporter.h>
#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/ProgressHandler.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <cmath>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <utility>

#include "ScanLog.h"
#include "ScanProgress.h"

namespace
{

// Nodes deeper than this are not followed.
const int deepestNode = 256;
// How many times the vertices the file stores may be placed by its nodes, beyond a million: a
// small file that places its meshes inside each other again and again would not fit in memory.
const qint64 placementsPerVertex = 16;
const qint64 placedVerticesBeyond = 1000000;
// The library's reason, shortened for the status bar.
const int longestReason = 160;

// Opens only the model and the files in its folder and below. The model is seen under a name
// with its format's suffix, by which the library chooses the one reader it runs.
class FolderIOSystem : public Assimp::DefaultIOSystem
{
public:
    FolderIOSystem(const QString& fileName, const char* suffix)
        : model(QFileInfo(fileName).canonicalFilePath()),
          folder(QFileInfo(fileName).canonicalPath() + QLatin1Char('/')),
          shown(folder + QFileInfo(fileName).completeBaseName() + QLatin1Char('.') +
                QLatin1String(suffix))
    {
    }

    // The name the library is given.
    QByteArray getShownName() const { return QFile::encodeName(shown); }

    bool Exists(const char* path) const override
    {
        return isShown(path) || (isInside(path) && Assimp::DefaultIOSystem::Exists(path));
    }

    Assimp::IOStream* Open(const char* path, const char* mode) override
    {
        if (mode == nullptr || mode[0] != 'r' || (!isShown(path) && !isInside(path)))
        {
            qCDebug(scanLog, "AssimpReader: Open: %s is not opened", path);
            return nullptr;
        }
        return Assimp::DefaultIOSystem::Open(
            isShown(path) ? QFile::encodeName(model).constData() : path, mode);
    }

private:
    bool isShown(const char* path) const
    {
        return QDir::cleanPath(QFile::decodeName(path)) == shown;
    }

    bool isInside(const char* path) const
    {
        const QString canonical = QFileInfo(QFile::decodeName(path)).canonicalFilePath();
        return !canonical.isEmpty() && (canonical == model || canonical.startsWith(folder));
    }

    QString model;
    QString folder;
    QString shown;
};

class Progress : public Assimp::ProgressHandler
{
public:
    explicit Progress(const ScanProgress& progress) : progress(progress) {}
    bool Update(float done) override
    {
        if (done >= 0.0f)
        {
            progress.set(done);
        }
        // False stops the importer.
        return !progress.isCancelled();
    }

private:
    const ScanProgress& progress;
};

bool isFinite(const aiVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The colour a material gives its mesh; false for the library's stand-in material.
bool materialColour(const aiScene* scene, unsigned int index, aiColor4D* colour)
{
    if (index >= scene->mNumMaterials || scene->mMaterials[index] == nullptr)
    {
        return false;
    }
    const aiMaterial* material = scene->mMaterials[index];
    aiString name;
    if (material->Get(AI_MATKEY_NAME, name) == AI_SUCCESS &&
        std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0)
    {
        return false;
    }
    return aiGetMaterialColor(material, AI_MATKEY_BASE_COLOR, colour) == AI_SUCCESS ||
           aiGetMaterialColor(material, AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS;
}

class ScenePlacer
{
public:
    ScenePlacer(const aiScene* scene, ScanPoints& points,
                std::vector<std::array<int, 3>>& triangles)
        : scene(scene), points(points), triangles(triangles)
    {
        for (unsigned int m = 0; m < scene->mNumMeshes; ++m)
        {
            stored += scene->mMeshes[m]->mNumVertices;
        }
    }

    bool place(QString* error)
    {
        std::vector<std::pair<const aiNode*, aiMatrix4x4>> nodes;
        std::vector<int> depths;
        nodes.emplace_back(scene->mRootNode, scene->mRootNode->mTransformation);
        depths.push_back(0);
        while (!nodes.empty())
        {
            const auto [node, transform] = nodes.back();
            const int depth = depths.back();
            nodes.pop_back();
            depths.pop_back();
            for (unsigned int i = 0; i < node->mNumMeshes; ++i)
            {
                if (node->mMeshes[i] < scene->mNumMeshes &&
                    !placeMesh(scene->mMeshes[node->mMeshes[i]], transform, error))
                {
                    return false;
                }
            }
            for (unsigned int c = 0; c < node->mNumChildren && depth < deepestNode; ++c)
            {
                const aiNode* child = node->mChildren[c];
                if (child != nullptr)
                {
                    nodes.emplace_back(child, transform * child->mTransformation);
                    depths.push_back(depth + 1);
                }
            }
        }
        if (placedMeshes > 0 && normalsEverywhere)
        {
            points.fields |= ScanPoints::normalBits;
        }
        if (coloured)
        {
            points.fields |= ScanPoints::colourBits;
        }
        return true;
    }

private:
    bool placeMesh(const aiMesh* mesh, const aiMatrix4x4& transform, QString* error)
    {
        placed += mesh->mNumVertices;
        if (placed > placementsPerVertex * stored + placedVerticesBeyond)
        {
            *error = QStringLiteral("the scene places its meshes more often than can be read");
            return false;
        }
        ++placedMeshes;
        const bool normals = mesh->HasNormals();
        normalsEverywhere = normalsEverywhere && normals;
        const bool vertexColours = mesh->HasVertexColors(0);
        aiColor4D fixed;
        const bool materialColoured =
            !vertexColours && materialColour(scene, mesh->mMaterialIndex, &fixed);
        coloured = coloured || vertexColours || materialColoured;
        // Normals turn with the inverse transpose, which keeps them across a stretched mesh.
        aiMatrix3x3 turn(transform);
        turn.Inverse().Transpose();

        const int first = static_cast<int>(points.size());
        for (unsigned int v = 0; v < mesh->mNumVertices; ++v)
        {
            float* p = points.append();
            const aiVector3D position = transform * mesh->mVertices[v];
            p[ScanPoints::X] = position.x;
            p[ScanPoints::Y] = position.y;
            p[ScanPoints::Z] = position.z;
            if (normals)
            {
                aiVector3D normal = turn * mesh->mNormals[v];
                if (isFinite(normal) && normal.Length() > 0.0f)
                {
                    normal.Normalize();
                }
                p[ScanPoints::NormalX] = normal.x;
                p[ScanPoints::NormalY] = normal.y;
                p[ScanPoints::NormalZ] = normal.z;
            }
            if (vertexColours || materialColoured)
            {
                const aiColor4D& colour = vertexColours ? mesh->mColors[0][v] : fixed;
                p[ScanPoints::Red] = ScanPoints::toFloat(colour.r * 255.0);
                p[ScanPoints::Green] = ScanPoints::toFloat(colour.g * 255.0);
                p[ScanPoints::Blue] = ScanPoints::toFloat(colour.b * 255.0);
            }
        }
        for (unsigned int f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
            {
                // Lines and points of the mesh; polygons were cut into triangles.
                continue;
            }
            bool sound = true;
            for (unsigned int k = 0; k < 3; ++k)
            {
                sound = sound && face.mIndices[k] < mesh->mNumVertices;
            }
            if (sound)
            {
                triangles.push_back({first + static_cast<int>(face.mIndices[0]),
                                     first + static_cast<int>(face.mIndices[1]),
                                     first + static_cast<int>(face.mIndices[2])});
            }
            points.leftOutFaces += sound ? 0 : 1;
        }
        return true;
    }

    const aiScene* scene;
    ScanPoints& points;
    std::vector<std::array<int, 3>>& triangles;
    qint64 stored = 0;
    qint64 placed = 0;
    int placedMeshes = 0;
    bool normalsEverywhere = true;
    bool coloured = false;
};

// Whether one of the library's readers of the suffix takes the file. Only those may see it:
// when none does, the library would try every reader it has.
bool isTakenByItsReaders(const Assimp::Importer& importer, FolderIOSystem& files,
                         const char* suffix)
{
    const std::string shown = files.getShownName().toStdString();
    for (std::size_t i = 0; i < importer.GetImporterCount(); ++i)
    {
        Assimp::BaseImporter* reader = importer.GetImporter(i);
        std::set<std::string> suffixes;
        reader->GetExtensionList(suffixes);
        if (suffixes.count(suffix) > 0 && reader->CanRead(shown, &files, true))
        {
            return true;
        }
    }
    return false;
}

// What keeps a binary glTF file from the mesh library, which reserves room for the lengths
// its header and chunks declare before it reads them (a small file could take gigabytes): the
// file must hold every byte they declare. Empty when the file may go on, or is no binary glTF.
QString binaryGltfFault(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        return QString();
    }
    const qint64 size = file.size();
    const QByteArray header = file.read(20);
    if (!header.startsWith("glTF") || header.size() < 12)
    {
        return QString();
    }
    auto word = [](const char* bytes)
    { return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes)); };
    const quint32 version = word(header.constData() + 4);
    const qint64 length = word(header.constData() + 8);
    auto tooLong = [size](qint64 declared)
    { return QStringLiteral("it declares %1 bytes in a file of %2").arg(declared).arg(size); };
    if (length > size)
    {
        return tooLong(length);
    }
    if (version < 2)
    {
        // The first version has one content of a declared length after a 20-byte header.
        const qint64 content = header.size() < 20 ? size : word(header.constData() + 12);
        return 20 + content > size ? tooLong(20 + content) : QString();
    }
    // From the second version on, chunks of a declared length follow the 12-byte header.
    for (qint64 offset = 12; offset + 8 <= size;)
    {
        file.seek(offset);
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
        {
            break;
        }
        const qint64 end = offset + 8 + word(chunk.constData());
        if (end > size)
        {
            return tooLong(end);
        }
        offset = end;
    }
    return QString();
}

// What keeps a COLLADA file from the mesh library, which aborts the program on XML it cannot
// follow, reserves room for the counts a file declares before it reads a value, and misreads a
// list of numbers with a word in it as a count of milliards (a small file could take
// gigabytes). A sound file is well-formed XML, declares no more values than it has bytes, and
// its lists of numbers hold numbers. Empty when the file may go on.
QString colladaFault(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        return QString();
    }
    const qint64 size = file.size();
    static const QStringList numberLists = {QStringLiteral("p"), QStringLiteral("v"),
                                            QStringLiteral("vcount"), QStringLiteral("float_array"),
                                            QStringLiteral("int_array")};
    static const QRegularExpression separators(QStringLiteral("\\s+"));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd())
    {
        if (xml.readNext() != QXmlStreamReader::StartElement)
        {
            continue;
        }
        const QStringView declared = xml.attributes().value(QStringLiteral("count"));
        if (!declared.isEmpty())
        {
            bool ok = false;
            const qint64 count = declared.trimmed().toLongLong(&ok);
            if (!ok || count < 0 || count > size)
            {
                return QStringLiteral("it declares %1 values in %2 bytes")
                    .arg(declared.left(16).toString())
                    .arg(size);
            }
        }
        const QString name = xml.name().toString();
        if (numberLists.contains(name))
        {
            const QString list = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            for (const QString& word : list.split(separators, Qt::SkipEmptyParts))
            {
                bool ok = false;
                word.toDouble(&ok);
                if (!ok)
                {
                    return QStringLiteral("its <%1> list holds \"%2\", which is no number")
                        .arg(name, word.left(16));
                }
            }
        }
    }
    if (xml.hasError())
    {
        return QStringLiteral("it is no well-formed XML (%1 at line %2)")
            .arg(xml.errorString())
            .arg(xml.lineNumber());
    }
    return QString();
}

} // namespace

bool AssimpReader::read(const QString& fileName, const char* suffix, ScanPoints& points,
                        std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                        QString* error)
{
    try
    {
        FolderIOSystem files(fileName, suffix);
        Progress reading(progress);
        Assimp::Importer importer;
        // The handlers stay ours: the importer hands them back before it goes, however the
        // read ends.
        const struct Handlers
        {
            Assimp::Importer& importer;
            ~Handlers()
            {
                importer.SetProgressHandler(nullptr);
                importer.SetIOHandler(nullptr);
            }
        } handlers{importer};
        importer.SetIOHandler(&files);
        importer.SetProgressHandler(&reading);
        // The library's readers parse the file already to tell whether they take it.
        const bool collada = std::strcmp(suffix, "dae") == 0;
        const bool gltf = std::strcmp(suffix, "glb") == 0 || std::strcmp(suffix, "gltf") == 0;
        const QString fault = collada ? colladaFault(fileName)
                              : gltf  ? binaryGltfFault(fileName)
                                      : QString();
        if (!fault.isEmpty())
        {
            *error = fault;
            return false;
        }
        if (!isTakenByItsReaders(importer, files, suffix))
        {
            *error = QStringLiteral("it does not read as a %1 file")
                         .arg(QString::fromLatin1(suffix).toUpper());
            return false;
        }
        const aiScene* scene = importer.ReadFile(files.getShownName().toStdString(),
                                                 aiProcess_Triangulate | aiProcess_SortByPType |
                                                     aiProcess_ValidateDataStructure);
        bool read = false;
        if (scene == nullptr || scene->mRootNode == nullptr)
        {
            const QString reason = QString::fromUtf8(importer.GetErrorString());
            qCDebug(scanLog) << "AssimpReader: read:" << reason;
            *error = QStringLiteral("the mesh does not parse (%1)").arg(reason.left(longestReason));
        }
        else if (scene->mNumMeshes == 0)
        {
            *error = QStringLiteral("the file holds no mesh");
        }
        else
        {
            read = ScenePlacer(scene, points, triangles).place(error);
        }
        return read;
    }
    catch (const std::exception& exception)
    {
        qCDebug(scanLog) << "AssimpReader: read:" << exception.what();
        *error = QStringLiteral("the mesh cannot be read");
        return false;
    }
}
