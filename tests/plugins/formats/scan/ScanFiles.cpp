#include "ScanFiles.h"

#include <QtEndian>
#include <cstring>

namespace ScanFiles
{

namespace
{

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

void putValue(QByteArray& bytes, const char* type, double value, bool bigEndian)
{
    const QByteArray name(type);
    if (name == "float")
    {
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

} // namespace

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
                bytes += QByteArray::number(row[i], 'g', 17) + (i + 1 < row.size() ? " " : "\n");
            }
            else
            {
                putValue(bytes, properties[i].type, row[i], bigEndian);
            }
        }
    }
    return bytes;
}

QByteArray binaryStl(const QVector<QVector<float>>& triangles, long long announced)
{
    QByteArray bytes(80, ' ');
    bytes.replace(0, 14, "made by a test");
    put<quint32>(bytes, static_cast<quint32>(announced < 0 ? triangles.size() : announced), false);
    for (const QVector<float>& triangle : triangles)
    {
        for (int i = 0; i < 3; ++i)
        {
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
    const float corners[4][3] = {{4, 5, 6}, {4, 3, 4}, {2, 5, 4}, {2, 3, 6}};
    for (const auto& corner : corners)
    {
        for (float value : corner)
        {
            put<float>(bytes, value, false);
        }
    }
    // a b c, a d b, a c d, b d c: each counter-clockwise from outside.
    const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    for (const auto& face : faces)
    {
        bytes.append(char(3));
        for (int index : face)
        {
            put<qint32>(bytes, index, false);
        }
    }
    return bytes;
}

} // namespace ScanFiles
