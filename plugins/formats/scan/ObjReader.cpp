/*
 * Walks the text once, line by line, and sorts each line by its first word: a vertex line adds a
 * point, a face line is resolved against the points read so far and fanned, and other lines are
 * passed over. Corners are checked at once, so a face must stand after the vertices it names.
 * Whether the colours count is settled after the last line, because a single plain vertex line
 * withdraws them for the whole cloud.
 */
#include "ObjReader.h"

#include <charconv>
#include <cmath>

#include "ScanProgress.h"

namespace
{

// A carriage return counts as space, so lines ending in CR LF read like those ending in LF.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

const char* skipSpace(const char* c, const char* end)
{
    while (c < end && isSpace(*c))
    {
        ++c;
    }
    return c;
}

// One face corner: "v", "v/vt", "v//vn" or "v/vt/vn"; only v is used.
bool readCorner(const char** position, const char* end, long long* index)
{
    // Of "7/2/5" this takes the 7, and the loop below passes "/2/5" unread. On failure the
    // caller's position stays where it was.
    const std::from_chars_result result = std::from_chars(*position, end, *index);
    if (result.ec != std::errc() || result.ptr == *position)
    {
        return false;
    }
    const char* c = result.ptr;
    while (c < end && !isSpace(*c))
    {
        ++c;
    }
    *position = c;
    return true;
}

} // namespace

bool ObjReader::read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error)
{
    const char* position = reinterpret_cast<const char*>(data);
    const char* end = position + size;
    qint64 line = 0;
    bool allColoured = true;
    std::vector<int> corners;
    while (position < end)
    {
        const char* lineEnd = position;
        while (lineEnd < end && *lineEnd != '\n')
        {
            ++lineEnd;
        }
        ++line;
        const char* c = skipSpace(position, lineEnd);
        // Moved on before the line is parsed, so that each branch below leaves position at the
        // next line.
        position = lineEnd < end ? lineEnd + 1 : end;
        // The space after the letter keeps "vn" and "vt" lines out.
        if (lineEnd - c >= 2 && c[0] == 'v' && isSpace(c[1]))
        {
            double values[6];
            int count = 0;
            for (c += 2; count < 6; ++count)
            {
                c = skipSpace(c, lineEnd);
                const std::from_chars_result result = std::from_chars(c, lineEnd, values[count]);
                if (result.ec != std::errc() || result.ptr == c)
                {
                    break;
                }
                c = result.ptr;
            }
            if (count < 3)
            {
                *error = QStringLiteral("line %1 is not a vertex").arg(line);
                return false;
            }
            // With four or five numbers the extra ones are dropped and the vertex becomes white.
            allColoured = allColoured && count == 6;
            float* point = points.append();
            for (int k = 0; k < 3; ++k)
            {
                point[ScanPoints::X + k] = ScanPoints::toFloat(values[k]);
                // Vertex colours, where a tool wrote them, are fractions.
                point[ScanPoints::Red + k] =
                    count == 6 ? ScanPoints::toFloat(values[3 + k] * 255.0) : 255.0f;
            }
        }
        else if (lineEnd - c >= 2 && c[0] == 'f' && isSpace(c[1]))
        {
            corners.clear();
            bool sound = true;
            for (c = skipSpace(c + 2, lineEnd); c < lineEnd; c = skipSpace(c, lineEnd))
            {
                long long index = 0;
                if (!readCorner(&c, lineEnd, &index))
                {
                    *error = QStringLiteral("line %1 is not a face").arg(line);
                    return false;
                }
                // With 10 vertices so far, -1 becomes 9 and 1 becomes 0; a corner of 0 becomes -1
                // and spoils the face.
                const long long vertices = static_cast<long long>(points.size());
                const long long resolved = index < 0 ? vertices + index : index - 1;
                // Faces with corners the file does not hold (yet) are left out and counted.
                sound = sound && resolved >= 0 && resolved < vertices;
                corners.push_back(sound ? static_cast<int>(resolved) : 0);
            }
            // Corners 4 5 6 7 give 4 5 6 and 4 6 7. A face of fewer than three corners gives
            // nothing and is not counted as left out.
            for (std::size_t k = 2; sound && k < corners.size(); ++k)
            {
                triangles.push_back({corners[0], corners[k - 1], corners[k]});
            }
            points.leftOutFaces += sound ? 0 : 1;
        }
        if (line % 65536 == 0)
        {
            progress.set(static_cast<double>(position - reinterpret_cast<const char*>(data)) /
                         static_cast<double>(size));
        }
    }
    // The flag starts as true, so a file without vertices has to be excluded here.
    if (allColoured && points.size() > 0)
    {
        points.fields |= ScanPoints::colourBits;
    }
    return true;
}
