/*
 * Turns the text up to end_header into a list of elements and then weighs their counts against the
 * file size. A property belongs to the element line last seen, and the order of both is kept,
 * because readers depend on it to find their way through the data. The size check waits until all
 * lines are read: it needs the encoding, and the format line may stand anywhere among them.
 */
#include "PlyHeader.h"

#include <QList>
#include <limits>

namespace
{

// Both spellings of a type, such as "uchar" and "uint8", give the same value; any other word gives
// NoType.
PlyHeader::Type typeOf(const QByteArray& name)
{
    static const struct
    {
        const char* name;
        PlyHeader::Type type;
    } names[] = {{"char", PlyHeader::Int8},      {"int8", PlyHeader::Int8},
                 {"uchar", PlyHeader::UInt8},    {"uint8", PlyHeader::UInt8},
                 {"short", PlyHeader::Int16},    {"int16", PlyHeader::Int16},
                 {"ushort", PlyHeader::UInt16},  {"uint16", PlyHeader::UInt16},
                 {"int", PlyHeader::Int32},      {"int32", PlyHeader::Int32},
                 {"uint", PlyHeader::UInt32},    {"uint32", PlyHeader::UInt32},
                 {"float", PlyHeader::Float32},  {"float32", PlyHeader::Float32},
                 {"double", PlyHeader::Float64}, {"float64", PlyHeader::Float64}};
    for (const auto& entry : names)
    {
        if (name == entry.name)
        {
            return entry.type;
        }
    }
    return PlyHeader::NoType;
}

// Header lines are short; a file whose header runs on beyond this is not one we read.
const int maximumHeaderSize = 1 << 20;
// Holds for each element on its own; one property more ends as a bad header line.
const int maximumProperties = 256;

} // namespace

bool PlyHeader::Element::hasLists() const
{
    for (const Property& property : properties)
    {
        if (property.isList())
        {
            return true;
        }
    }
    return false;
}

int PlyHeader::Element::recordSize() const
{
    // A list would enter this sum with the size of a single value, so the result means something
    // only where hasLists() is false.
    int size = 0;
    for (const Property& property : properties)
    {
        size += sizeOf(property.type);
    }
    return size;
}

const PlyHeader::Element* PlyHeader::find(const char* name) const
{
    // The first match wins. The pointer leads into elements and does not outlive the next parse().
    for (const Element& element : elements)
    {
        if (element.name == name)
        {
            return &element;
        }
    }
    return nullptr;
}

bool PlyHeader::parse(const QByteArray& data, qint64 fileSize)
{
    // Lets one object parse several headers in turn, without elements or a message left from the
    // one before.
    elements.clear();
    error.clear();
    const int end = data.indexOf("end_header");
    if (!data.startsWith("ply") || end < 0 || end > maximumHeaderSize)
    {
        error = QStringLiteral("no PLY header");
        return false;
    }
    // Looking for the line feed also passes a carriage return behind end_header, so the data
    // begins at the right byte with either line end.
    int lineEnd = data.indexOf('\n', end);
    if (lineEnd < 0)
    {
        error = QStringLiteral("no PLY header");
        return false;
    }
    dataOffset = lineEnd + 1;
    bool formatSeen = false;
    const QList<QByteArray> lines = data.left(end).split('\n');
    for (int i = 1; i < lines.size(); ++i)
    {
        // simplified() drops carriage returns, and splitting an empty line still gives one empty
        // word, so words[0] exists.
        const QList<QByteArray> words = lines[i].simplified().split(' ');
        const QByteArray& keyword = words[0];
        if (keyword.isEmpty() || keyword == "comment" || keyword == "obj_info")
        {
            continue;
        }
        // A second format line fails this test and ends as a bad header line, so the encoding
        // cannot change halfway.
        if (keyword == "format" && words.size() >= 3 && !formatSeen)
        {
            formatSeen = true;
            if (words[1] == "ascii")
            {
                encoding = Ascii;
            }
            else if (words[1] == "binary_little_endian")
            {
                encoding = BinaryLittleEndian;
            }
            else if (words[1] == "binary_big_endian")
            {
                encoding = BinaryBigEndian;
            }
            else
            {
                error = QStringLiteral("unknown PLY encoding");
                return false;
            }
        }
        else if (keyword == "element" && words.size() == 3)
        {
            bool ok = false;
            Element element;
            element.name = words[1];
            element.count = words[2].toLongLong(&ok);
            if (!ok || element.count < 0)
            {
                error = QStringLiteral("bad element count");
                return false;
            }
            elements.append(element);
        }
        else if (keyword == "property" && !elements.isEmpty() &&
                 elements.last().properties.size() < maximumProperties)
        {
            Property property;
            if (words.size() == 3)
            {
                property.type = typeOf(words[1]);
                property.name = words[2];
            }
            else if (words.size() == 5 && words[1] == "list")
            {
                property.countType = typeOf(words[2]);
                property.type = typeOf(words[3]);
                property.name = words[4];
                // A count has to be of a whole-number type. Clearing the value type as well sends
                // the line into the error below.
                if (property.countType == Float32 || property.countType == Float64)
                {
                    property.countType = NoType;
                    property.type = NoType;
                }
            }
            if (property.type == NoType)
            {
                error = QStringLiteral("bad property line");
                return false;
            }
            elements.last().properties.append(property);
        }
        else
        {
            error = QStringLiteral("bad header line");
            return false;
        }
    }
    if (!formatSeen)
    {
        error = QStringLiteral("no PLY format line");
        return false;
    }

    // The least every record needs: a binary record its fixed bytes (a list at least its count),
    // a text record one character and one separator per property.
    const qint64 available = fileSize - dataOffset;
    // For 8 binary vertices of three floats and 12 faces with a uchar count this comes to 8 * 12 +
    // 12 * 1 = 108 bytes.
    qint64 needed = 0;
    for (const Element& element : elements)
    {
        qint64 least = 0;
        for (const Property& property : element.properties)
        {
            least += encoding == Ascii
                         ? 2
                         : sizeOf(property.isList() ? property.countType : property.type);
        }
        // Such records take no bytes, so the file size would set no limit to their count and a
        // reader could loop over them almost without end.
        if (element.count > 0 && least == 0)
        {
            error = QStringLiteral("element without properties");
            return false;
        }
        // The division asks whether the product below still fits; multiplying first could overflow
        // on a huge count and slip under the limit.
        if (least > 0 && element.count > (std::numeric_limits<qint64>::max() - needed) / least)
        {
            error = QStringLiteral("counts beyond the file size");
            return false;
        }
        needed += element.count * least;
    }
    // The last value of a text file may end without a separator.
    if (needed - (encoding == Ascii ? 1 : 0) > available)
    {
        error = QStringLiteral("counts beyond the file size");
        return false;
    }
    return true;
}
