#include "PlyPointReader.h"

#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "PlyFields.h"
#include "ScanProgress.h"

namespace
{

// A reading position in the element data, text or binary, that never passes the end.
class Cursor
{
public:
    Cursor(const uchar* data, qint64 size, PlyHeader::Encoding encoding)
        : position(reinterpret_cast<const char*>(data)),
          end(reinterpret_cast<const char*>(data) + size), encoding(encoding)
    {
    }

    bool next(PlyHeader::Type type, double* value)
    {
        return encoding == PlyHeader::Ascii ? nextText(value) : nextBinary(type, value);
    }

    bool skip(PlyHeader::Type type)
    {
        if (encoding == PlyHeader::Ascii)
        {
            double ignored;
            return nextText(&ignored);
        }
        const int size = PlyHeader::sizeOf(type);
        if (end - position < size)
        {
            return false;
        }
        position += size;
        return true;
    }

    const char* where() const { return position; }

private:
    bool nextText(double* value)
    {
        while (position < end &&
               (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
        {
            ++position;
        }
        const std::from_chars_result result = std::from_chars(position, end, *value);
        if (result.ec != std::errc() || result.ptr == position)
        {
            return false;
        }
        position = result.ptr;
        return true;
    }

    template <typename T> T take()
    {
        T value;
        std::memcpy(&value, position, sizeof(T));
        position += sizeof(T);
        return encoding == PlyHeader::BinaryBigEndian ? qFromBigEndian(value)
                                                      : qFromLittleEndian(value);
    }

    bool nextBinary(PlyHeader::Type type, double* value)
    {
        if (end - position < PlyHeader::sizeOf(type))
        {
            return false;
        }
        switch (type)
        {
        case PlyHeader::Int8:
            *value = static_cast<qint8>(*position++);
            return true;
        case PlyHeader::UInt8:
            *value = static_cast<quint8>(*position++);
            return true;
        case PlyHeader::Int16:
            *value = take<qint16>();
            return true;
        case PlyHeader::UInt16:
            *value = take<quint16>();
            return true;
        case PlyHeader::Int32:
            *value = take<qint32>();
            return true;
        case PlyHeader::UInt32:
            *value = take<quint32>();
            return true;
        case PlyHeader::Float32:
        {
            const quint32 bits = take<quint32>();
            float f;
            std::memcpy(&f, &bits, sizeof(f));
            *value = f;
            return true;
        }
        case PlyHeader::Float64:
        {
            const quint64 bits = take<quint64>();
            double d;
            std::memcpy(&d, &bits, sizeof(d));
            *value = d;
            return true;
        }
        case PlyHeader::NoType:
            break;
        }
        return false;
    }

    const char* position;
    const char* end;
    PlyHeader::Encoding encoding;
};

// A list's count: a whole number that the rest of the file can hold.
bool readCount(Cursor& cursor, PlyHeader::Type type, double* count)
{
    return cursor.next(type, count) && *count >= 0 && *count <= 4294967295.0 &&
           *count == std::floor(*count);
}

bool skipRecord(Cursor& cursor, const PlyHeader::Element& element)
{
    for (const PlyHeader::Property& property : element.properties)
    {
        if (!property.isList())
        {
            if (!cursor.skip(property.type))
            {
                return false;
            }
            continue;
        }
        double count = 0;
        if (!readCount(cursor, property.countType, &count))
        {
            return false;
        }
        for (qint64 i = 0; i < static_cast<qint64>(count); ++i)
        {
            if (!cursor.skip(property.type))
            {
                return false;
            }
        }
    }
    return true;
}

// Records between two progress updates.
const qint64 block = 1 << 16;

} // namespace

bool PlyPointReader::read(const uchar* data, qint64 size, const PlyHeader& header,
                          ScanPoints& points, const ScanProgress& progress, QString* error)
{
    Cursor cursor(data + header.dataOffset, size - header.dataOffset, header.encoding);
    const PlyHeader::Element* vertices = nullptr;
    for (const PlyHeader::Element& element : header.elements)
    {
        if (element.name == "vertex")
        {
            vertices = &element;
            break;
        }
        for (qint64 i = 0; i < element.count; ++i)
        {
            if (!skipRecord(cursor, element))
            {
                *error = QStringLiteral("the file ends early");
                return false;
            }
        }
    }
    if (vertices == nullptr)
    {
        *error = QStringLiteral("no vertices");
        return false;
    }

    QVector<int> fields;
    for (const PlyHeader::Property& property : vertices->properties)
    {
        const int field = property.isList() ? -1 : PlyFields::fieldOf(property.name);
        fields.append(field);
        if (field >= 0)
        {
            points.fields |= ScanPoints::bit(static_cast<ScanPoints::Field>(field));
        }
    }
    // The header's count was checked against the file size.
    points.reserve(static_cast<std::size_t>(vertices->count));
    for (qint64 i = 0; i < vertices->count; ++i)
    {
        float* point = points.append();
        for (int p = 0; p < vertices->properties.size(); ++p)
        {
            const PlyHeader::Property& property = vertices->properties[p];
            double value = 0;
            if (property.isList())
            {
                if (!readCount(cursor, property.countType, &value))
                {
                    *error = QStringLiteral("the file ends early");
                    return false;
                }
                for (qint64 k = 0; k < static_cast<qint64>(value); ++k)
                {
                    if (!cursor.skip(property.type))
                    {
                        *error = QStringLiteral("the file ends early");
                        return false;
                    }
                }
                continue;
            }
            if (!cursor.next(property.type, &value))
            {
                *error = header.encoding == PlyHeader::Ascii
                             ? QStringLiteral("vertex %1 does not parse").arg(i)
                             : QStringLiteral("the file ends early");
                return false;
            }
            const int field = fields[p];
            if (field < 0)
            {
                continue;
            }
            // Colours stored as fractions are on the scale 0 to 1.
            if (PlyFields::isColour(field) &&
                (property.type == PlyHeader::Float32 || property.type == PlyHeader::Float64))
            {
                value *= 255.0;
            }
            point[field] = ScanPoints::toFloat(value);
        }
        if (i % block == block - 1)
        {
            progress.set(static_cast<double>(i) / static_cast<double>(vertices->count));
        }
    }
    return true;
}
