/*
 * Parses the keyword, the counts, the vertices and the faces strictly in that order, each record
 * taking one line from Lines, which drops comments and blank lines on the way. The keyword's
 * prefix settles how many numbers a vertex line must have and where its colours begin. Faces are
 * checked against the points already stored, so the vertices have to be complete first. Colours
 * are stored as they stand and rescaled after the last vertex if they prove to be fractions.
 */
#include "OffReader.h"

#include <QByteArray>
#include <QList>
#include <charconv>
#include <cmath>

#include "ScanProgress.h"

namespace
{

// Also the length of the array that next() fills. A face line spends one number on its count, so
// it can hold at most 63 corners.
const int maximumNumbers = 64;

// The lines of the file without comments and blank lines.
class Lines
{
public:
    Lines(const uchar* data, qint64 size)
        : position(reinterpret_cast<const char*>(data)),
          end(reinterpret_cast<const char*>(data) + size), start(position)
    {
    }

    // The numbers of the next line that holds any words; false at the end of the file or when
    // a word is not a number. The keyword line is read with keyword().
    bool next(double* values, int* count)
    {
        const char* begin;
        const char* lineEnd;
        if (!nextLine(&begin, &lineEnd))
        {
            return false;
        }
        *count = 0;
        for (const char* c = begin; c < lineEnd;)
        {
            while (c < lineEnd && (*c == ' ' || *c == '\t' || *c == '\r'))
            {
                ++c;
            }
            if (c == lineEnd)
            {
                break;
            }
            // Tested before the number is written: a line of exactly 64 numbers passes, a 65th
            // fails the line instead of running past the array.
            if (*count == maximumNumbers)
            {
                return false;
            }
            const std::from_chars_result result = std::from_chars(c, lineEnd, values[*count]);
            if (result.ec != std::errc() || result.ptr == c)
            {
                return false;
            }
            c = result.ptr;
            ++*count;
        }
        return true;
    }

    // The first word of the file, and the rest of its line.
    bool keyword(QByteArray* word, QByteArray* rest)
    {
        const char* begin;
        const char* lineEnd;
        if (!nextLine(&begin, &lineEnd))
        {
            return false;
        }
        // simplified() drops a carriage return and joins runs of blanks, so a single space parts
        // the words.
        const QByteArray line = QByteArray(begin, static_cast<int>(lineEnd - begin)).simplified();
        const int space = line.indexOf(' ');
        *word = space < 0 ? line : line.left(space);
        *rest = space < 0 ? QByteArray() : line.mid(space + 1);
        return true;
    }

    qint64 left() const { return end - position; }
    // Needs data that is not empty, or the division would be 0 by 0; the reader asks after a line
    // has been read.
    double done() const { return static_cast<double>(position - start) / (end - start); }

private:
    bool nextLine(const char** begin, const char** lineEnd)
    {
        while (position < end)
        {
            const char* line = position;
            const char* stop = line;
            while (stop < end && *stop != '\n')
            {
                ++stop;
            }
            // Moved on before the line is judged, so that blank and comment lines are used up too.
            position = stop < end ? stop + 1 : end;
            const char* comment = line;
            while (comment < stop && *comment != '#')
            {
                ++comment;
            }
            // The line is taken to end at its comment: "0 0 0 # origin" gives three numbers.
            for (const char* c = line; c < comment; ++c)
            {
                if (*c != ' ' && *c != '\t' && *c != '\r')
                {
                    *begin = line;
                    *lineEnd = comment;
                    return true;
                }
            }
        }
        return false;
    }

    const char* position;
    const char* end;
    // Has to stay declared after position, from which the constructor sets it; members are
    // initialised in the order of their declaration.
    const char* start;
};

bool isIndex(double value, std::size_t count)
{
    // NaN, -1 and 1.5 all fail here; the corners are cast to int after this test has passed.
    return value >= 0 && value < static_cast<double>(count) && value == std::floor(value);
}

} // namespace

bool OffReader::read(const uchar* data, qint64 size, ScanPoints& points,
                     std::vector<std::array<int, 3>>& triangles, const ScanProgress& progress,
                     QString* error)
{
    Lines lines(data, size);
    QByteArray keyword, rest;
    if (!lines.keyword(&keyword, &rest) || !keyword.endsWith("OFF"))
    {
        *error = QStringLiteral("no OFF header");
        return false;
    }
    const QByteArray prefix = keyword.left(keyword.size() - 3);
    if (prefix != "" && prefix != "C" && prefix != "N" && prefix != "CN" && prefix != "NC")
    {
        *error = QStringLiteral("an OFF variant that is not read");
        return false;
    }
    // CN and NC are read alike: the normal comes before the colour on the line.
    const bool normals = prefix.contains('N');
    const bool colours = prefix.contains('C');
    double values[maximumNumbers];
    int count = 0;
    // The counts stand on the keyword's line or on the next.
    bool ok = true;
    const QList<QByteArray> words = rest.split(' ');
    if (!rest.isEmpty() && words.size() >= 2)
    {
        // The edge count that may follow the first two is read but not used.
        count = 0;
        for (const QByteArray& word : words)
        {
            if (count < maximumNumbers)
            {
                values[count++] = word.toDouble(&ok);
            }
        }
    }
    else if (!lines.next(values, &count))
    {
        ok = false;
    }
    // The ranges are negated as a whole so that NaN fails too. The bound of 1e12 keeps the casts
    // in range and the sum below under 14e12, far from overflow.
    if (!ok || count < 2 || !(values[0] >= 0 && values[0] < 1e12) ||
        !(values[1] >= 0 && values[1] < 1e12))
    {
        *error = QStringLiteral("the OFF counts do not parse");
        return false;
    }
    const qint64 vertexCount = static_cast<qint64>(values[0]);
    // For 3 vertices and 1 face the check below wants 3 * 6 + 8 - 1 = 25 bytes; the 1 is taken off
    // because the last line may lack its line end.
    const qint64 faceCount = static_cast<qint64>(values[1]);
    // A vertex takes at least "0 0 0" and a line end, a triangle "3 0 1 2" and a line end.
    if (vertexCount * 6 + faceCount * 8 - 1 > lines.left())
    {
        *error = QStringLiteral("the OFF header announces more points than the file holds");
        return false;
    }
    // This is 3 for OFF, 6 for COFF or NOFF and 9 with both. Further numbers on a vertex line,
    // such as an alpha, are ignored.
    const int needed = 3 + (normals ? 3 : 0) + (colours ? 3 : 0);
    points.reserve(static_cast<std::size_t>(vertexCount));
    if (normals)
    {
        points.fields |= ScanPoints::normalBits;
    }
    if (colours)
    {
        points.fields |= ScanPoints::colourBits;
    }
    float largestColour = 0.0f;
    for (qint64 v = 0; v < vertexCount; ++v)
    {
        if (!lines.next(values, &count) || count < needed)
        {
            *error = QStringLiteral("vertex %1 does not parse").arg(v);
            return false;
        }
        float* point = points.append();
        for (int c = 0; c < 3; ++c)
        {
            point[ScanPoints::X + c] = ScanPoints::toFloat(values[c]);
            if (normals)
            {
                point[ScanPoints::NormalX + c] = ScanPoints::toFloat(values[3 + c]);
            }
            if (colours)
            {
                const float colour = ScanPoints::toFloat(values[(normals ? 6 : 3) + c]);
                point[ScanPoints::Red + c] = colour;
                largestColour = std::fmax(largestColour, colour);
            }
        }
        if (v % 65536 == 65535)
        {
            progress.set(lines.done());
        }
    }
    // Colours given as fractions: every one of them at most 1.
    if (colours && largestColour <= 1.0f)
    {
        // One value above 1 anywhere makes the whole file count as bytes, so this has to wait for
        // the last vertex. A fraction of 0.5 becomes 127.5.
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            for (int c = ScanPoints::Red; c <= ScanPoints::Blue; ++c)
            {
                points.point(i)[c] *= 255.0f;
            }
        }
    }
    for (qint64 f = 0; f < faceCount; ++f)
    {
        // "3 0 1 2" holds four numbers, so 3 is within 4 - 1 and passes; "3 0 1" fails. Numbers
        // after the corners, such as a face colour, are ignored.
        if (!lines.next(values, &count) || count < 1 || !(values[0] >= 0) || values[0] > count - 1)
        {
            *error = QStringLiteral("face %1 does not parse").arg(f);
            return false;
        }
        const int corners = static_cast<int>(values[0]);
        bool sound = true;
        for (int k = 1; k <= corners; ++k)
        {
            sound = sound && isIndex(values[k], points.size());
        }
        // Faces with corners the file does not hold are left out and counted.
        for (int k = 3; sound && k <= corners; ++k)
        {
            // "4 0 1 2 3" gives the triangles 0 1 2 and 0 2 3.
            triangles.push_back({static_cast<int>(values[1]), static_cast<int>(values[k - 1]),
                                 static_cast<int>(values[k])});
        }
        points.leftOutFaces += sound ? 0 : 1;
    }
    progress.set(1.0);
    return true;
}
