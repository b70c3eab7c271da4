/*
 * Builds small point, mesh and scene files as byte arrays, so that tests can feed readers input
 * whose geometry is known in advance. Some are put together by hand from text and fixed-endian
 * numbers; others go through Assimp or Open3D into a temporary directory and are read back as
 * bytes. One table of corners about the origin and one of faces feed the tetrahedron builders,
 * which either add (3, 4, 5) to the corners or leave that shift to a scene node. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "ScanFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <cstring>
#include <open3d/geometry/PointCloud.h>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/PointCloudIO.h>
#include <open3d/io/TriangleMeshIO.h>

namespace ScanFiles
{

namespace
{

// Appends sizeof(T) bytes in the requested order whatever the host's own order is: the quint16
// value 1 becomes 01 00 in little endian and 00 01 in big endian.
template <typename T> void put(QByteArray& bytes, T value, bool bigEndian)
{
    uchar data[sizeof(T)];
    if (bigEndian)
    {
        qToBigEndian<T>(value, data);
    }
    else
    {
        qToLittleEndian<T>(value, data);
    }
    bytes.append(reinterpret_cast<const char*>(data), sizeof(T));
}

// Narrows the double to the named PLY type before writing it. The value must fit that type,
// because an out-of-range conversion to an integer is undefined. A name without a branch of its
// own, "int" among them, is written as a signed 32-bit integer.
void putValue(QByteArray& bytes, const char* type, double value, bool bigEndian)
{
    const QByteArray name(type);
    if (name == "float")
    {
        // The bits are copied into an integer of the same size so that the byte swap works on a
        // plain integer: 0.1 becomes 3DCCCCCD, stored in little endian as CD CC CC 3D.
        const float f = static_cast<float>(value);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        put<quint32>(bytes, bits, bigEndian);
    }
    else if (name == "double")
    {
        quint64 bits;
        std::memcpy(&bits, &value, 8);
        put<quint64>(bytes, bits, bigEndian);
    }
    else if (name == "uchar")
    {
        bytes.append(static_cast<char>(static_cast<unsigned char>(value)));
    }
    else if (name == "short")
    {
        put<qint16>(bytes, static_cast<qint16>(value), bigEndian);
    }
    else
    {
        put<qint32>(bytes, static_cast<qint32>(value), bigEndian);
    }
}

// The tetrahedron's corners about the origin and its outward faces; placed at (3, 4, 5) it is
// the tetrahedron of tetrahedron().
const float centredCorners[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
// The order of the indices carries the facing. For the first face, (b - a) x (c - a) is (4, 4,
// -4), which points away from the origin; swapping two indices would turn the face inward.
const int outwardFaces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A negative announced count means the real number of rows. Any other value goes into the header
// as given while all rows are still written, so a header can promise more or fewer vertices than
// follow.
QByteArray ply(const char* encoding, const QVector<Property>& properties,
               const QVector<QVector<double>>& rows, long long announced)
{
    QByteArray bytes = QByteArray("ply\nformat ") + encoding + " 1.0\ncomment made by a test\n";
    bytes += "element vertex " + QByteArray::number(announced < 0 ? rows.size() : announced) + "\n";
    for (const Property& property : properties)
    {
        bytes += QByteArray("property ") + property.type + " " + property.name + "\n";
    }
    bytes += "end_header\n";
    const bool ascii = QByteArray(encoding) == "ascii";
    const bool bigEndian = QByteArray(encoding) == "binary_big_endian";
    for (const QVector<double>& row : rows)
    {
        for (int i = 0; i < row.size(); ++i)
        {
            if (ascii)
            {
                // Seventeen significant digits bring a double back unchanged when parsed. The
                // declared type plays no part in the ASCII body.
                bytes += QByteArray::number(row[i], 'g', 17) + (i + 1 < row.size() ? " " : "\n");
            }
            else
            {
                // The type is looked up by column, so a binary row must not hold more values than
                // there are properties.
                putValue(bytes, properties[i].type, row[i], bigEndian);
            }
        }
    }
    return bytes;
}

// Each triangle of nine coordinates takes 50 bytes: 12 of normal, 36 of corners and 2 of
// attributes. Four triangles after the 80-byte header and the 4-byte count make 284 bytes. The
// announced count works as in ply().
QByteArray binaryStl(const QVector<QVector<float>>& triangles, long long announced)
{
    QByteArray bytes(80, ' ');
    // The text is exactly 14 characters long, so the replacement keeps the header at 80 bytes.
    bytes.replace(0, 14, "made by a test");
    put<quint32>(bytes, static_cast<quint32>(announced < 0 ? triangles.size() : announced), false);
    for (const QVector<float>& triangle : triangles)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The normal is left at zero, so the facing has to come from the order of the corners.
            put<float>(bytes, 0.0f, false);
        }
        for (float value : triangle)
        {
            put<float>(bytes, value, false);
        }
        put<quint16>(bytes, 0, false);
    }
    return bytes;
}

QByteArray cubeOff()
{
    return "OFF\n# a cube\n8 6 12\n"
           "9 -21 4\n11 -21 4\n11 -19 4\n9 -19 4\n9 -21 6\n11 -21 6\n11 -19 6\n9 -19 6\n"
           "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";
}

// The same corners and quads as in cubeOff(), but OBJ counts vertices from one: the face 0 3 2 1
// there is 1 4 3 2 here.
QByteArray cubeObj()
{
    return "# a cube\no cube\n"
           "v 9 -21 4\nv 11 -21 4\nv 11 -19 4\nv 9 -19 4\nv 9 -21 6\nv 11 -21 6\nv 11 -19 6\n"
           "v 9 -19 6\n"
           "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n";
}

QVector<QVector<float>> tetrahedron()
{
    // Corners of a tetrahedron around (3, 4, 5); each face wound counter-clockwise from outside.
    const float a[3] = {4, 5, 6}, b[3] = {4, 3, 4}, c[3] = {2, 5, 4}, d[3] = {2, 3, 6};
    const auto face = [](const float* p, const float* q, const float* r)
    { return QVector<float>{p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2]}; };
    return {face(a, b, c), face(a, d, b), face(a, c, d), face(b, d, c)};
}

QByteArray tetrahedronPly()
{
    QByteArray bytes = "ply\nformat binary_little_endian 1.0\nelement vertex 4\n"
                       "property float x\nproperty float y\nproperty float z\n"
                       "element face 4\nproperty list uchar int vertex_indices\nend_header\n";
    const float place[3] = {3, 4, 5};
    for (const auto& corner : centredCorners)
    {
        for (int c = 0; c < 3; ++c)
        {
            put<float>(bytes, corner[c] + place[c], false);
        }
    }
    // a b c, a d b, a c d, b d c: each counter-clockwise from outside.
    for (const auto& face : outwardFaces)
    {
        // The one-byte list length comes before three 4-byte indices, as the header declares, so a
        // face takes 13 bytes.
        bytes.append(char(3));
        for (int index : face)
        {
            put<qint32>(bytes, index, false);
        }
    }
    return bytes;
}

bool exportTetrahedron(const char* format, const QString& path, QRgb colour)
{
    aiScene scene;
    scene.mRootNode = new aiNode();
    scene.mRootNode->mName = "root";
    auto* node = new aiNode();
    node->mName = "tetrahedron";
    // The shift sits on the child node while the vertices stay around the origin, so a reader that
    // ignores node transforms gets the shape in the wrong place.
    aiMatrix4x4::Translation(aiVector3D(3, 4, 5), node->mTransformation);
    node->mParent = scene.mRootNode;
    node->mNumMeshes = 1;
    // The scene's destructor frees the nodes, meshes, materials and their arrays, so all of them
    // must come from new or new[].
    node->mMeshes = new unsigned int[1]{0};
    scene.mRootNode->mNumChildren = 1;
    scene.mRootNode->mChildren = new aiNode* [1] { node };

    auto* material = new aiMaterial();
    const aiString name("painted");
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor4D diffuse(qRed(colour) / 255.0f, qGreen(colour) / 255.0f, qBlue(colour) / 255.0f,
                            1.0f);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    // The colour is stored under both keys because exporters differ in which one they consult.
    material->AddProperty(&diffuse, 1, AI_MATKEY_BASE_COLOR);
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { material };

    auto* mesh = new aiMesh();
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = 0;
    mesh->mNumVertices = 12;
    mesh->mVertices = new aiVector3D[12];
    mesh->mNumFaces = 4;
    mesh->mFaces = new aiFace[4];
    // Corners of their own per face, as exporters of flat faces keep them.
    for (int f = 0; f < 4; ++f)
    {
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        face.mIndices = new unsigned int[3];
        for (int k = 0; k < 3; ++k)
        {
            const float* corner = centredCorners[outwardFaces[f][k]];
            // Face f owns vertices 3f to 3f + 2. Corner 1 of face 2 is vertex 7 and copies table
            // corner 2, (-1, 1, -1).
            mesh->mVertices[3 * f + k] = aiVector3D(corner[0], corner[1], corner[2]);
            face.mIndices[k] = static_cast<unsigned int>(3 * f + k);
        }
    }
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { mesh };
    return Assimp::Exporter().Export(&scene, format, QFile::encodeName(path).toStdString()) ==
           AI_SUCCESS;
}

// The format id picks the exporter and the suffix only names the file. The bytes are read before
// the temporary directory is deleted on return; a companion file written beside it is not
// returned.
QByteArray exportedTetrahedron(const char* format, const char* suffix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tetrahedron.") + QLatin1String(suffix));
    return exportTetrahedron(format, path, qRgb(200, 40, 90)) ? readFile(path) : QByteArray();
}

QByteArray tetrahedronDxf()
{
    QByteArray text = "0\nSECTION\n2\nENTITIES\n";
    const float place[3] = {3, 4, 5};
    for (const auto& face : outwardFaces)
    {
        text += "0\n3DFACE\n8\n0\n";
        // A triangle repeats its last corner as the fourth.
        for (int k = 0; k < 4; ++k)
        {
            const float* corner = centredCorners[face[k < 3 ? k : 2]];
            for (int c = 0; c < 3; ++c)
            {
                // The group code holds the axis in its tens and the corner in its units: x, y and
                // z of the fourth corner are 13, 23 and 33. For the first face they repeat the
                // third corner, 2, 5 and 4.
                text += QByteArray::number((c + 1) * 10 + k) + "\n" +
                        QByteArray::number(corner[c] + place[c]) + "\n";
            }
        }
    }
    text += "0\nENDSEC\n0\nEOF\n";
    return text;
}

// Four positions of 12 bytes fill bytes 0 to 47 and twelve 2-byte indices fill 48 to 71. The
// offsets and lengths written by tetrahedronGltf() depend on this order and these sizes. The
// positions stay centred because the node there adds the translation.
QByteArray tetrahedronGltfBuffer()
{
    QByteArray bytes;
    for (const auto& corner : centredCorners)
    {
        for (float value : corner)
        {
            put<float>(bytes, value, false);
        }
    }
    for (const auto& face : outwardFaces)
    {
        for (int index : face)
        {
            put<quint16>(bytes, static_cast<quint16>(index), false);
        }
    }
    return bytes;
}

// The name is inserted as it is, so it must already be valid inside a JSON string.
QByteArray tetrahedronGltf(const QString& bufferUri)
{
    return QStringLiteral(
               R"({"asset": {"version": "2.0", "generator": "a test"},
"scene": 0, "scenes": [{"nodes": [0]}],
"nodes": [{"mesh": 0, "translation": [3, 4, 5]}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
"buffers": [{"uri": "%1", "byteLength": 72}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                {"buffer": 0, "byteOffset": 48, "byteLength": 24}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
               "min": [-1, -1, -1], "max": [1, 1, 1]},
              {"bufferView": 1, "componentType": 5123, "count": 12, "type": "SCALAR"}]}
)")
        .arg(bufferUri)
        .toUtf8();
}

QByteArray open3dStl()
{
    open3d::geometry::TriangleMesh mesh;
    for (const auto& corner : centredCorners)
    {
        mesh.vertices_.emplace_back(corner[0] + 3, corner[1] + 4, corner[2] + 5);
    }
    for (const auto& face : outwardFaces)
    {
        mesh.triangles_.emplace_back(face[0], face[1], face[2]);
    }
    // Open3D's STL writer needs triangle normals and refuses a mesh without them.
    mesh.ComputeTriangleNormals();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open3d.stl"));
    open3d::io::WriteTriangleMesh(QFile::encodeName(path).toStdString(), mesh);
    return readFile(path);
}

QByteArray open3dPcd(bool compressed)
{
    open3d::geometry::PointCloud cloud;
    // Points, normals and colours are matched by index, so the three lists must stay equally long.
    // Colour channels run from 0 to 1.
    cloud.points_ = {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}, {2, 3, 1}};
    cloud.normals_ = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    cloud.colors_ = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("open3d.pcd"));
    // The first option switches ASCII output off, which leaves compressed to choose between the
    // two binary layouts.
    open3d::io::WritePointCloud(QFile::encodeName(path).toStdString(), cloud,
                                open3d::io::WritePointCloudOption(false, compressed));
    return readFile(path);
}

} // namespace ScanFiles
