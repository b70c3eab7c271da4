/*
 * Reads the elements in header order with one Cursor, since the place of a record follows from the
 * sizes of all those before it. Vertices go into points first; the faces are then checked against
 * them and fanned, and unwanted elements on the way are passed over value by value. Binary
 * vertices without lists take a faster way through raw memory, after which the cursor is moved by
 * hand. The header must have come through PlyHeader::parse(), whose size check bounds the vertex
 * count that memory is reserved for.
 */
#include "PlyPointReader.h"

#include <QStringList>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "PlyFields.h"
#include "ScanProgress.h"

namespace
{

template <typename T> T take(const uchar* data, bool bigEndian)
{
    // Copied rather than read through a cast pointer, because a value in a packed record may lie
    // at an address not aligned for its type.
    T value;
    std::memcpy(&value, data, sizeof(T));
    return bigEndian ? qFromBigEndian(value) : qFromLittleEndian(value);
}

// One binary value of the given type; the caller made sure its bytes are there.
double decode(const uchar* data, PlyHeader::Type type, bool bigEndian)
{
    switch (type)
    {
    case PlyHeader::Int8:
        return static_cast<qint8>(*data);
    case PlyHeader::UInt8:
        return *data;
    case PlyHeader::Int16:
        return take<qint16>(data, bigEndian);
    case PlyHeader::UInt16:
        return take<quint16>(data, bigEndian);
    case PlyHeader::Int32:
        return take<qint32>(data, bigEndian);
    case PlyHeader::UInt32:
        return take<quint32>(data, bigEndian);
    case PlyHeader::Float32:
    {
        // The bytes are put in order as an integer and become a float only then, so no float ever
        // holds swapped bytes.
        const quint32 bits = take<quint32>(data, bigEndian);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    case PlyHeader::Float64:
    {
        const quint64 bits = take<quint64>(data, bigEndian);
        double d;
        std::memcpy(&d, &bits, sizeof(d));
        return d;
    }
    case PlyHeader::NoType:
        break;
    }
    return 0.0;
}

// Colours stored as fractions are on the scale 0 to 1.
double scaleOf(const PlyHeader::Property& property, int field)
{
    // The declared type decides, not the value: 0.5 in a float property becomes 127.5, while 1 in
    // a uchar property stays 1. Text files go by the same rule.
    return PlyFields::isColour(field) &&
                   (property.type == PlyHeader::Float32 || property.type == PlyHeader::Float64)
               ? 255.0
               : 1.0;
}

// Binary records of one size: each mapped property at its offset, without a cursor.
bool readFixedRecords(const uchar* data, qint64 size, const PlyHeader::Element& vertices,
                      bool bigEndian, const QVector<int>& fields, ScanPoints& points,
                      const ScanProgress& progress)
{
    struct Slot
    {
        int offset;
        PlyHeader::Type type;
        int field;
        double scale;
    };
    QVector<Slot> mapped;
    int offset = 0;
    for (int p = 0; p < vertices.properties.size(); ++p)
    {
        const PlyHeader::Property& property = vertices.properties[p];
        if (fields[p] >= 0)
        {
            mapped.append({offset, property.type, fields[p], scaleOf(property, fields[p])});
        }
        // Properties without a field count as well: after x, y and z as floats and an unknown
        // uchar, a red property lies at offset 13.
        offset += PlyHeader::sizeOf(property.type);
    }
    // Can be 0 if there are no properties; the check below then divides by 1 instead.
    const qint64 recordSize = offset;
    // The header check made sure of this; kept here so that no read can pass the end.
    if (vertices.count > size / qMax<qint64>(1, recordSize))
    {
        return false;
    }
    // The raw copy of floats below is right only where this machine's byte order is that of a
    // little-endian file.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "floats are copied as little-endian");
    for (qint64 i = 0; i < vertices.count; ++i)
    {
        const uchar* record = data + i * recordSize;
        float* point = points.append();
        // Where two properties fill the same field, such as red and diffuse_red, the later one in
        // the record wins.
        for (const Slot& slot : mapped)
        {
            // The common cases without a detour through double: floats of this machine's byte
            // order and byte colours.
            if (slot.type == PlyHeader::Float32 && !bigEndian && slot.scale == 1.0)
            {
                std::memcpy(point + slot.field, record + slot.offset, sizeof(float));
            }
            else if (slot.type == PlyHeader::UInt8)
            {
                // Needs no scale, since scaleOf() gives 1 for integer types.
                point[slot.field] = record[slot.offset];
            }
            else
            {
                point[slot.field] = ScanPoints::toFloat(
                    decode(record + slot.offset, slot.type, bigEndian) * slot.scale);
            }
        }
        if (i % 65536 == 65535)
        {
            progress.set(static_cast<double>(i) / static_cast<double>(vertices.count));
            if (progress.isCancelled())
            {
                return false;
            }
        }
    }
    return true;
}

// A reading position in the element data, text or binary, that never passes the end.
class Cursor
{
public:
    Cursor(const uchar* data, qint64 size, PlyHeader::Encoding encoding)
        : position(reinterpret_cast<const char*>(data)),
          end(reinterpret_cast<const char*>(data) + size), encoding(encoding)
    {
    }

    // In a text file the declared type plays no part: any number parses. On false the value is
    // left as it was.
    bool next(PlyHeader::Type type, double* value)
    {
        return encoding == PlyHeader::Ascii ? nextText(value) : nextBinary(type, value);
    }

    bool skip(PlyHeader::Type type)
    {
        if (encoding == PlyHeader::Ascii)
        {
            // A text value has no fixed width, so it has to be parsed to find its end.
            double ignored;
            return nextText(&ignored);
        }
        const int size = PlyHeader::sizeOf(type);
        // Comparing with what is left, instead of position + size with end, forms no pointer
        // beyond the data.
        if (end - position < size)
        {
            return false;
        }
        position += size;
        return true;
    }

    const uchar* bytes() const { return reinterpret_cast<const uchar*>(position); }
    qint64 left() const { return end - position; }
    // Only over bytes the caller has checked are there.
    void advance(qint64 bytes) { position += bytes; }

private:
    bool nextText(double* value)
    {
        // A line end separates values just as a space does. Records are therefore told apart by
        // counting values, and a record may run over several lines.
        while (position < end &&
               (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
        {
            ++position;
        }
        // std::from_chars() does not skip white space itself, hence the loop above. A number
        // outside the range of double, such as 1e999, counts as a failure.
        const std::from_chars_result result = std::from_chars(position, end, *value);
        if (result.ec != std::errc() || result.ptr == position)
        {
            return false;
        }
        position = result.ptr;
        return true;
    }

    bool nextBinary(PlyHeader::Type type, double* value)
    {
        const int size = PlyHeader::sizeOf(type);
        if (end - position < size)
        {
            return false;
        }
        *value = decode(reinterpret_cast<const uchar*>(position), type,
                        encoding == PlyHeader::BinaryBigEndian);
        position += size;
        return true;
    }

    const char* position;
    const char* end;
    PlyHeader::Encoding encoding;
};

// A list's count: a whole number that the rest of the file can hold.
bool readCount(Cursor& cursor, PlyHeader::Type type, double* count)
{
    // The upper bound is the largest uint32 and keeps the callers' casts to qint64 in range; the
    // last test matters for text, where a count could read 3.5. How many values really follow
    // shows only as they are read, so callers must not reserve memory by this count.
    return cursor.next(type, count) && *count >= 0 && *count <= 4294967295.0 &&
           *count == std::floor(*count);
}

// A list property: its count, then that many values.
bool skipList(Cursor& cursor, const PlyHeader::Property& property)
{
    double count = 0;
    if (!readCount(cursor, property.countType, &count))
    {
        return false;
    }
    // Goes value by value because text has no fixed width. A count that is too large ends at the
    // first value that is not there.
    for (qint64 i = 0; i < static_cast<qint64>(count); ++i)
    {
        if (!cursor.skip(property.type))
        {
            return false;
        }
    }
    return true;
}

bool skipProperty(Cursor& cursor, const PlyHeader::Property& property)
{
    return property.isList() ? skipList(cursor, property) : cursor.skip(property.type);
}

bool skipRecord(Cursor& cursor, const PlyHeader::Element& element)
{
    // Each property has to be passed in header order, since the size of a list is known only once
    // its count is read.
    for (const PlyHeader::Property& property : element.properties)
    {
        if (!skipProperty(cursor, property))
        {
            return false;
        }
    }
    return true;
}

// Records between two progress updates.
const qint64 block = 1 << 16;

// Fills points from one vertex element and leaves the cursor behind it. Names are resolved to
// fields once, and a missing coordinate is reported before any point is stored. The records then
// go through readFixedRecords() or, if they are text or hold lists, through the cursor value by
// value.
bool readVertices(Cursor& cursor, const PlyHeader::Element& element, PlyHeader::Encoding encoding,
                  ScanPoints& points, const ScanProgress& progress, QString* error)
{
    const PlyHeader::Element* vertices = &element;
    QVector<int> fields;
    unsigned int given = 0;
    for (const PlyHeader::Property& property : vertices->properties)
    {
        // A list is not mapped even if its name is known, because a field holds a single number.
        const int field = property.isList() ? -1 : PlyFields::fieldOf(property.name);
        fields.append(field);
        if (field >= 0)
        {
            given |= ScanPoints::bit(static_cast<ScanPoints::Field>(field));
        }
    }
    // Without a position the points would all lie at the origin.
    QStringList missing;
    const char* const names[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((given & ScanPoints::bit(static_cast<ScanPoints::Field>(ScanPoints::X + axis))) == 0)
        {
            missing << QLatin1String(names[axis]);
        }
    }
    if (missing.size() == 1)
    {
        *error = QStringLiteral("the vertices have no %1 property").arg(missing[0]);
        return false;
    }
    if (!missing.isEmpty())
    {
        // The last name is set apart for the "and": with all three missing the message reads "no
        // x, y and z properties".
        const QString last = missing.takeLast();
        *error = QStringLiteral("the vertices have no %1 and %2 properties")
                     .arg(missing.join(QStringLiteral(", ")), last);
        return false;
    }
    points.fields |= given;
    // The header's count was checked against the file size.
    points.reserve(static_cast<std::size_t>(vertices->count));
    if (encoding != PlyHeader::Ascii && !vertices->hasLists())
    {
        const qint64 bytes = vertices->count * vertices->recordSize();
        if (!readFixedRecords(cursor.bytes(), cursor.left(), *vertices,
                              encoding == PlyHeader::BinaryBigEndian, fields, points, progress))
        {
            *error = QStringLiteral("the file ends early");
            return false;
        }
        // readFixedRecords() works on the bytes directly and does not move the cursor; without
        // this step the next element would be read from the vertex data.
        cursor.advance(bytes);
        return true;
    }
    for (qint64 i = 0; i < vertices->count; ++i)
    {
        float* point = points.append();
        for (int p = 0; p < vertices->properties.size(); ++p)
        {
            const PlyHeader::Property& property = vertices->properties[p];
            double value = 0;
            if (property.isList())
            {
                if (!skipList(cursor, property))
                {
                    *error = QStringLiteral("the file ends early");
                    return false;
                }
                continue;
            }
            if (!cursor.next(property.type, &value))
            {
                *error = encoding == PlyHeader::Ascii
                             ? QStringLiteral("vertex %1 does not parse").arg(i)
                             : QStringLiteral("the file ends early");
                return false;
            }
            // Looked at after the value has been read, because the cursor has to pass unmapped
            // values too.
            const int field = fields[p];
            if (field < 0)
            {
                continue;
            }
            point[field] = ScanPoints::toFloat(value * scaleOf(property, field));
        }
        // First true at i = 65535, after a whole block, so small files do without progress and
        // cancel checks.
        if (i % block == block - 1)
        {
            progress.set(static_cast<double>(i) / static_cast<double>(vertices->count));
            if (progress.isCancelled())
            {
                *error = QStringLiteral("the read was cancelled");
                return false;
            }
        }
    }
    return true;
}

// The faces' corner lists, fanned into triangles; faces with corners the file does not hold are
// left out and counted.
bool readFaces(Cursor& cursor, const PlyHeader::Element& faces, ScanPoints& points,
               std::vector<std::array<int, 3>>& triangles, QString* error)
{
    // The vertices are complete by now, so this is the bound for the corners of all faces.
    const std::size_t vertexCount = points.size();
    std::vector<int> corners;
    for (qint64 f = 0; f < faces.count; ++f)
    {
        for (const PlyHeader::Property& property : faces.properties)
        {
            const bool indices = property.isList() && (property.name == "vertex_indices" ||
                                                       property.name == "vertex_index");
            // For a corner list the condition below reads the count alone and leaves the cursor at
            // the first corner; any other property is skipped whole.
            double count = 0;
            if (indices ? !readCount(cursor, property.countType, &count)
                        : !skipProperty(cursor, property))
            {
                *error = QStringLiteral("the file ends early");
                return false;
            }
            if (!indices)
            {
                continue;
            }
            corners.clear();
            bool sound = true;
            // Runs on after a bad corner, so that the cursor ends at the next property and the
            // following faces are still read correctly.
            for (qint64 k = 0; k < static_cast<qint64>(count); ++k)
            {
                double index = 0;
                if (!cursor.next(property.type, &index))
                {
                    *error = QStringLiteral("the file ends early");
                    return false;
                }
                // NaN, -1 and 1.5 fail here, ahead of the cast to int.
                sound = sound && index >= 0 && index < static_cast<double>(vertexCount) &&
                        index == std::floor(index);
                if (sound)
                {
                    corners.push_back(static_cast<int>(index));
                }
            }
            if (sound)
            {
                // Corners 4 5 6 7 give 4 5 6 and 4 6 7. A list of fewer than three corners gives
                // no triangle and is not counted as left out.
                for (std::size_t k = 2; k < corners.size(); ++k)
                {
                    triangles.push_back({corners[0], corners[k - 1], corners[k]});
                }
            }
            points.leftOutFaces += sound ? 0 : 1;
        }
    }
    return true;
}

} // namespace

bool PlyPointReader::read(const uchar* data, qint64 size, const PlyHeader& header,
                          ScanPoints& points, std::vector<std::array<int, 3>>* triangles,
                          const ScanProgress& progress, QString* error)
{
    // The header's bytes are taken off the size as well as added to the start, so the cursor still
    // ends where the file does.
    Cursor cursor(data + header.dataOffset, size - header.dataOffset, header.encoding);
    bool verticesRead = false;
    for (const PlyHeader::Element& element : header.elements)
    {
        // A further vertex element fails this test and is skipped in the last branch if the loop
        // gets that far.
        if (element.name == "vertex" && !verticesRead)
        {
            if (!readVertices(cursor, element, header.encoding, points, progress, error))
            {
                return false;
            }
            verticesRead = true;
            // A caller that wants no faces passes null; what follows the vertices is then left
            // unread.
            if (triangles == nullptr)
            {
                break;
            }
        }
        else if (element.name == "face" && verticesRead && triangles != nullptr)
        {
            // Elements behind this one are not read. Faces that stand before the vertices end up
            // in the branch below instead, since there are no points yet to check their corners
            // against.
            return readFaces(cursor, element, points, *triangles, error);
        }
        else
        {
            for (qint64 i = 0; i < element.count; ++i)
            {
                if (!skipRecord(cursor, element))
                {
                    *error = QStringLiteral("the file ends early");
                    return false;
                }
            }
        }
    }
    // Reached by headers without a vertex element; one that announces 0 vertices counts as read
    // and gives an empty cloud.
    if (!verticesRead)
    {
        *error = QStringLiteral("no vertices");
        return false;
    }
    return true;
}
