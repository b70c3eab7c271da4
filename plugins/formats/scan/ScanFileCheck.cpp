/*
 * Compares the sizes announced at the start of a PCD or STL file with the bytes it really has,
 * without looking at the points or triangles themselves. checkPcd gathers the header lines up to
 * DATA, works out the bytes of one point from them, and then weighs the announced points against
 * the rest of the file, by a different rule for each encoding. checkStl needs only the triangle
 * count or the leading word. Both return true when the file passes; otherwise they put the reason
 * in error, which must not be null, and return false.
 */
#include "ScanFileCheck.h"

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <initializer_list>
#include <limits>

namespace ScanFileCheck
{

namespace
{

// Together these limits keep a point within 64 * 1024 * 8 = 524288 bytes.
const int maximumFields = 64;
const int maximumFieldCount = 1024;
// LZF stores a run of at most 264 bytes in 3: no stream grows by more than this factor.
const qint64 largestCompression = 100;

// Runs of spaces and tabs shrink to one space and a trailing carriage return goes, so split yields
// no empty words between values.
QList<QByteArray> words(const QByteArray& line)
{
    return line.simplified().split(' ');
}

bool fail(QString* error, const char* text)
{
    *error = QString::fromLatin1(text);
    return false;
}

} // namespace

bool checkPcd(const uchar* data, qint64 size, QString* error)
{
    // Wraps the caller's memory without a copy. The whole header, DATA line included, has to end
    // within the first 65536 bytes.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                                     static_cast<int>(qMin<qint64>(size, 1 << 16)));
    int position = 0;
    QList<QByteArray> fields, sizes, types, counts;
    qint64 width = -1, height = -1, points = -1;
    QByteArray encoding;
    QList<QByteArray> seen;
    while (encoding.isEmpty())
    {
        const int lineEnd = bytes.indexOf('\n', position);
        if (lineEnd < 0)
        {
            return fail(error, "the PCD header has no DATA line");
        }
        const QByteArray text = bytes.mid(position, lineEnd - position);
        // After the DATA line this is the offset of the first data byte, from which the size
        // checks below count.
        position = lineEnd + 1;
        // The library reads the header its own way: only plain text lines of known keywords,
        // each once, pass, so that both read the same counts.
        for (const char c : text)
        {
            if ((static_cast<uchar>(c) < 0x20 && c != '\t' && c != '\r') ||
                static_cast<uchar>(c) >= 0x7f)
            {
                return fail(error, "the PCD header holds bytes that are not text");
            }
        }
        if (text.startsWith('#') || text.simplified().isEmpty())
        {
            continue;
        }
        const QList<QByteArray> line = words(text);
        const QByteArray& keyword = line[0];
        static const char* const keywords[] = {"VERSION", "FIELDS", "SIZE",      "TYPE",   "COUNT",
                                               "WIDTH",   "HEIGHT", "VIEWPOINT", "POINTS", "DATA"};
        bool known = false;
        for (const char* name : keywords)
        {
            known = known || keyword == name;
        }
        if (!known || seen.contains(keyword))
        {
            return fail(error, "the PCD header has an unknown or repeated line");
        }
        seen.append(keyword);
        bool ok = true;
        if (keyword == "FIELDS")
        {
            fields = line.mid(1);
        }
        else if (keyword == "SIZE")
        {
            sizes = line.mid(1);
        }
        else if (keyword == "TYPE")
        {
            types = line.mid(1);
        }
        else if (keyword == "COUNT")
        {
            counts = line.mid(1);
        }
        else if (keyword == "WIDTH" || keyword == "HEIGHT" || keyword == "POINTS")
        {
            // A line with no value or with several gives -1, which the next line refuses together
            // with negative numbers.
            const qint64 value = line.size() == 2 ? line[1].toLongLong(&ok) : -1;
            ok = ok && value >= 0;
            (keyword == "WIDTH" ? width : keyword == "HEIGHT" ? height : points) = value;
        }
        else if (keyword == "DATA")
        {
            ok = line.size() == 2;
            // A non-empty encoding ends the loop, so nothing after the DATA line is taken for
            // header.
            encoding = ok ? line[1] : QByteArray("?");
        }
        if (!ok)
        {
            return fail(error, "a PCD count does not parse");
        }
    }
    // Sizes, types and counts are matched to fields by index below, so the lists must be equally
    // long. COUNT may be left out and then means one value per field.
    if (fields.isEmpty() || fields.size() > maximumFields || sizes.size() != fields.size() ||
        types.size() != fields.size() || (!counts.isEmpty() && counts.size() != fields.size()))
    {
        return fail(error, "the PCD fields do not match their sizes and types");
    }
    // The library writes the values of every normal field, but makes room for normals only
    // when all three are there; it reads points only when all three coordinates are.
    const auto present = [&fields](std::initializer_list<const char*> names)
    {
        int count = 0;
        for (const char* name : names)
        {
            count += fields.contains(name) ? 1 : 0;
        }
        return count;
    };
    if (present({"x", "y", "z"}) != 3)
    {
        return fail(error, "the PCD fields have no x, y and z");
    }
    const int normals = present({"normal_x", "normal_y", "normal_z"});
    if (normals != 0 && normals != 3)
    {
        return fail(error, "the PCD fields hold only part of a normal");
    }
    qint64 pointSize = 0;
    qint64 values = 0;
    for (int i = 0; i < fields.size(); ++i)
    {
        bool ok = false;
        const int fieldSize = sizes[i].toInt(&ok);
        if (!ok || (fieldSize != 1 && fieldSize != 2 && fieldSize != 4 && fieldSize != 8) ||
            (types[i] != "I" && types[i] != "U" && types[i] != "F") ||
            (types[i] == "F" && fieldSize < 4))
        {
            return fail(error, "a PCD field has an unknown size or type");
        }
        // Without a COUNT line, ok is still true from parsing the size.
        const int count = counts.isEmpty() ? 1 : counts[i].toInt(&ok);
        if (!ok || count < 1 || count > maximumFieldCount)
        {
            return fail(error, "a PCD field has a bad count");
        }
        // Fields x, y and z of 4 bytes and one value each give a pointSize of 12 and 3 values.
        pointSize += fieldSize * count;
        values += count;
    }
    // A missing WIDTH or HEIGHT is still -1 and fails directly; a missing POINTS fails because the
    // product is never negative. The limits are tested before multiplying, so that the product
    // fits into 64 bits.
    if (width < 0 || height < 0 || width > std::numeric_limits<qint32>::max() ||
        height > std::numeric_limits<qint32>::max() || points != width * height)
    {
        return fail(error, "the PCD point counts do not agree");
    }
    points = width * height;
    const qint64 available = size - position;
    if (encoding == "ascii")
    {
        // Each value takes at least one character and one separator, except that the last needs no
        // separator: 10 points of 3 values need at least 10 * 3 * 2 - 1 = 59 bytes.
        if (points * values * 2 - 1 > available)
        {
            return fail(error, "the PCD header announces more points than the file holds");
        }
    }
    else if (encoding == "binary")
    {
        if (points * pointSize > available)
        {
            return fail(error, "the PCD header announces more points than the file holds");
        }
    }
    else if (encoding == "binary_compressed")
    {
        if (available < 8)
        {
            return fail(error, "the compressed PCD data ends early");
        }
        // The compressed block starts with two 32-bit sizes, packed then unpacked; these are the 8
        // bytes required above.
        const quint32 compressed = qFromLittleEndian<quint32>(data + position);
        const quint32 uncompressed = qFromLittleEndian<quint32>(data + position + 4);
        // The unpacked size must match the header exactly and be reachable from the packed one:
        // 1000 points of 12 bytes need 12000, so 110 packed bytes pass (11000 + 1024) and 109 do
        // not.
        if (compressed > available - 8 || uncompressed != points * pointSize ||
            uncompressed > largestCompression * compressed + 1024)
        {
            return fail(error, "the PCD header announces more points than the file holds");
        }
    }
    else
    {
        return fail(error, "unknown PCD data encoding");
    }
    return true;
}

bool checkStl(const uchar* data, qint64 size, QString* error)
{
    // Tested before the text form, since the header of a binary file may also begin with "solid".
    // Two triangles make 84 + 2 * 50 = 184 bytes. The count is widened first because 50 times a
    // large one exceeds 32 bits.
    if (size >= 84 && 84 + 50 * static_cast<qint64>(qFromLittleEndian<quint32>(data + 80)) == size)
    {
        return true;
    }
    qint64 first = 0;
    while (first < size && (data[first] == ' ' || data[first] == '\t' || data[first] == '\r' ||
                            data[first] == '\n'))
    {
        ++first;
    }
    // A text file announces no triangle count, so the leading word is enough.
    if (size - first >= 5 &&
        QByteArray::fromRawData(reinterpret_cast<const char*>(data + first), 5) == "solid")
    {
        return true;
    }
    return fail(error, "the STL triangle count does not match the file size");
}

} // namespace ScanFileCheck
