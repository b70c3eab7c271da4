#include "StlReader.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>
#include <charconv>
#include <cstring>
#include <open3d/geometry/TriangleMesh.h>
#include <open3d/io/TriangleMeshIO.h>

namespace
{

const qint64 binaryHeader = 84;
const qint64 binaryTriangle = 50;

void addTriangle(open3d::geometry::TriangleMesh& mesh, const Eigen::Vector3d* corners)
{
    const int first = static_cast<int>(mesh.vertices_.size());
    mesh.vertices_.insert(mesh.vertices_.end(), corners, corners + 3);
    mesh.triangles_.emplace_back(first, first + 1, first + 2);
}

double readFloat(const uchar* data)
{
    return static_cast<double>(qFromLittleEndian<float>(data));
}

void readBinary(const uchar* data, qint64 count, open3d::geometry::TriangleMesh& mesh,
                const open3d::io::ReadTriangleMeshOptions& options)
{
    mesh.vertices_.reserve(static_cast<std::size_t>(count) * 3);
    mesh.triangles_.reserve(static_cast<std::size_t>(count));
    for (qint64 t = 0; t < count; ++t)
    {
        // The stored facet normal is skipped: the winding gives the face normal.
        const uchar* record = data + binaryHeader + t * binaryTriangle + 12;
        Eigen::Vector3d corners[3];
        for (int c = 0; c < 3; ++c)
        {
            corners[c] = Eigen::Vector3d(readFloat(record + 12 * c), readFloat(record + 12 * c + 4),
                                         readFloat(record + 12 * c + 8));
        }
        addTriangle(mesh, corners);
        if (options.update_progress && t % 65536 == 0)
        {
            options.update_progress(100.0 * static_cast<double>(t) / static_cast<double>(count));
        }
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every "vertex x y z"; three of them make a triangle. Other words are passed over.
bool readText(const char* position, const char* end, open3d::geometry::TriangleMesh& mesh)
{
    Eigen::Vector3d corners[3];
    int corner = 0;
    while (position < end)
    {
        while (position < end && isSpace(*position))
        {
            ++position;
        }
        const char* word = position;
        while (position < end && !isSpace(*position))
        {
            ++position;
        }
        if (position - word != 6 || std::memcmp(word, "vertex", 6) != 0)
        {
            continue;
        }
        for (int c = 0; c < 3; ++c)
        {
            while (position < end && isSpace(*position))
            {
                ++position;
            }
            const std::from_chars_result result =
                std::from_chars(position, end, corners[corner][c]);
            if (result.ec != std::errc() || result.ptr == position)
            {
                return false;
            }
            position = result.ptr;
        }
        if (++corner == 3)
        {
            addTriangle(mesh, corners);
            corner = 0;
        }
    }
    return corner == 0;
}

} // namespace

bool readStl(const std::string& fileName, open3d::geometry::TriangleMesh& mesh,
             const open3d::io::ReadTriangleMeshOptions& options)
{
    QFile file(QFile::decodeName(QByteArray::fromStdString(fileName)));
    if (!file.open(QIODevice::ReadOnly))
    {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
    {
        return false;
    }
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size >= binaryHeader)
    {
        const qint64 count = qFromLittleEndian<quint32>(data + 80);
        if (binaryHeader + count * binaryTriangle == size)
        {
            readBinary(data, count, mesh, options);
            return true;
        }
    }
    return readText(bytes.constData(), bytes.constData() + size, mesh);
}
