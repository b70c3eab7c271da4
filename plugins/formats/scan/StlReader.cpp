/*
 * Turns STL bytes into points and index triples, choosing the binary or the text layout by whether
 * the size fits the triangle count stored in the bytes. Both paths hand nine coordinates at a time
 * to addTriangle, which appends three new points, so corners shared by neighbouring triangles stay
 * separate here. Only the binary path reports progress.
 */
#include "StlReader.h"

#include <QtEndian>
#include <charconv>
#include <cstring>

#include "ScanProgress.h"

namespace
{

// An 80-byte header followed by the 4-byte triangle count.
const qint64 binaryHeader = 84;
// Twelve floats, the facet normal and three corners, take 48 bytes, and 2 more bytes end the
// record.
const qint64 binaryTriangle = 50;

void addTriangle(ScanPoints& points, std::vector<std::array<int, 3>>& triangles,
                 const double* corners)
{
    // Taken before the appends, so with 6 points present the triangle is 6, 7, 8.
    const int first = static_cast<int>(points.size());
    for (int c = 0; c < 3; ++c)
    {
        float* point = points.append();
        for (int k = 0; k < 3; ++k)
        {
            point[ScanPoints::X + k] = ScanPoints::toFloat(corners[3 * c + k]);
        }
    }
    triangles.push_back({first, first + 1, first + 2});
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every "vertex x y z"; three of them make a triangle. Other words are passed over.
bool readText(const char* position, const char* end, ScanPoints& points,
              std::vector<std::array<int, 3>>& triangles)
{
    double corners[9];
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
        // from_chars does not skip leading white space, so the loop does it, line breaks included.
        for (int k = 0; k < 3; ++k)
        {
            while (position < end && isSpace(*position))
            {
                ++position;
            }
            const std::from_chars_result result =
                std::from_chars(position, end, corners[3 * corner + k]);
            if (result.ec != std::errc() || result.ptr == position)
            {
                return false;
            }
            position = result.ptr;
        }
        if (++corner == 3)
        {
            addTriangle(points, triangles, corners);
            corner = 0;
        }
    }
    // One or two corners left over mean a cut triangle and fail the read; text without a vertex
    // succeeds with no triangles.
    return corner == 0;
}

} // namespace

bool StlReader::read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error)
{
    if (size >= binaryHeader)
    {
        const qint64 count = qFromLittleEndian<quint32>(data + 80);
        // In 64 bits a huge count cannot overflow. Two triangles need exactly 84 + 2 * 50 = 184
        // bytes; any other size is read as text.
        if (binaryHeader + count * binaryTriangle == size)
        {
            points.reserve(static_cast<std::size_t>(count) * 3);
            triangles.reserve(static_cast<std::size_t>(count));
            for (qint64 t = 0; t < count; ++t)
            {
                // The stored facet normal is skipped: the winding gives the face normal.
                const uchar* record = data + binaryHeader + t * binaryTriangle + 12;
                double corners[9];
                for (int k = 0; k < 9; ++k)
                {
                    corners[k] = qFromLittleEndian<float>(record + 4 * k);
                }
                addTriangle(points, triangles, corners);
                if (t % 65536 == 65535)
                {
                    progress.set(static_cast<double>(t) / static_cast<double>(count));
                }
            }
            return true;
        }
    }
    if (!readText(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size,
                  points, triangles))
    {
        *error = QStringLiteral("the mesh does not parse");
        return false;
    }
    return true;
}
