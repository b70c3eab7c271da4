#include "ScanFormat.h"

#include <QByteArray>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace ScanFormat
{

namespace
{

bool startsWith(const char* data, qint64 size, const char* text)
{
    const qint64 length = static_cast<qint64>(std::strlen(text));
    return size >= length && std::memcmp(data, text, static_cast<std::size_t>(length)) == 0;
}

bool contains(const char* data, qint64 size, const char* text)
{
    return QByteArray::fromRawData(data, static_cast<int>(size)).contains(text);
}

bool isNumberLine(const char* begin, const char* end)
{
    bool digit = false;
    for (const char* c = begin; c < end; ++c)
    {
        if (*c >= '0' && *c <= '9')
        {
            digit = true;
        }
        else if (std::strchr("+-.eE \t\r,;", *c) == nullptr)
        {
            return false;
        }
    }
    return digit;
}

bool isObjLine(const char* begin, const char* end)
{
    static const char* const keywords[] = {"v ", "vn ", "vt ", "f ",  "o ",      "g ",
                                           "s ", "l ",  "p ",  "vp ", "mtllib ", "usemtl "};
    for (const char* keyword : keywords)
    {
        if (startsWith(begin, end - begin, keyword))
        {
            return true;
        }
    }
    return false;
}

QByteArray trimmed(const char* begin, const char* end)
{
    return QByteArray(begin, static_cast<int>(end - begin)).trimmed();
}

// The text formats told by their lines: the first line that is no comment decides, a single
// header line of words before numbers included. Only comments in the window leave the text
// formats that allow them to the suffix.
void recogniseLines(const char* data, qint64 size, std::vector<Format>& fits,
                    std::vector<Format>& undecided)
{
    const char* end = data + size;
    bool slashComments = false;
    bool header = false;
    for (const char* line = data; line < end;)
    {
        const char* lineEnd = std::find(line, end, '\n');
        const char* first = line;
        while (first < lineEnd && (*first == ' ' || *first == '\t' || *first == '\r'))
        {
            ++first;
        }
        line = lineEnd < end ? lineEnd + 1 : end;
        if (first == lineEnd || *first == '#')
        {
            continue;
        }
        if (startsWith(first, lineEnd - first, "//"))
        {
            slashComments = true;
            continue;
        }
        const QByteArray keyword = trimmed(first, lineEnd).split(' ').first();
        if (header)
        {
            if (isNumberLine(first, lineEnd))
            {
                fits.push_back(Xyz);
            }
            return;
        }
        if (!slashComments && (keyword == "VERSION" || keyword == "FIELDS"))
        {
            fits.push_back(Pcd);
        }
        else if (!slashComments && keyword.endsWith("OFF") && keyword.size() <= 5)
        {
            fits.push_back(Off);
        }
        else if (!slashComments && isObjLine(first, lineEnd))
        {
            fits.push_back(Obj);
        }
        // A line cut off by the end of the window still has to look like numbers.
        else if (isNumberLine(first, lineEnd))
        {
            fits.push_back(Xyz);
        }
        else
        {
            // One line of column names may stand above the points.
            header = true;
            continue;
        }
        return;
    }
    if (!header)
    {
        undecided.push_back(Xyz);
        if (!slashComments)
        {
            undecided.push_back(Obj);
            undecided.push_back(Off);
        }
    }
}

// The first suffix of a format is its own.
const struct
{
    const char* suffix;
    Format format;
} suffixes[] = {{"ply", Ply},     {"pcd", Pcd},   {"xyz", Xyz}, {"xyzn", Xyz}, {"xyzrgb", Xyz},
                {"txt", Xyz},     {"pts", Xyz},   {"asc", Xyz}, {"obj", Obj},  {"off", Off},
                {"stl", Stl},     {"gltf", Gltf}, {"glb", Glb}, {"fbx", Fbx},  {"dae", Collada},
                {"3ds", ThreeDs}, {"dxf", Dxf}};

} // namespace

Format ofSuffix(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const auto& entry : suffixes)
    {
        if (suffix == QLatin1String(entry.suffix))
        {
            return entry.format;
        }
    }
    return Unknown;
}

const char* suffixOf(Format format)
{
    for (const auto& entry : suffixes)
    {
        if (entry.format == format)
        {
            return entry.suffix;
        }
    }
    return "";
}

Format recognise(const char* data, qint64 size, qint64 fileSize, Format suffix)
{
    std::vector<Format> fits;
    std::vector<Format> undecided;
    const uchar* bytes = reinterpret_cast<const uchar*>(data);
    // Formats told by their first bytes or by the file's size.
    if (startsWith(data, size, "ply\n") || startsWith(data, size, "ply\r\n"))
    {
        fits.push_back(Ply);
    }
    if (startsWith(data, size, "glTF") && size >= 12)
    {
        fits.push_back(Glb);
    }
    if (startsWith(data, size, "Kaydara FBX Binary"))
    {
        fits.push_back(Fbx);
    }
    // A 3DS file is one chunk 0x4d4d as long as the file.
    if (size >= 6 && bytes[0] == 0x4d && bytes[1] == 0x4d &&
        qFromLittleEndian<quint32>(bytes + 2) == fileSize)
    {
        fits.push_back(ThreeDs);
    }
    // A binary STL is 84 bytes and 50 per triangle, whatever its header says.
    if (size >= 84 &&
        84 + 50 * static_cast<qint64>(qFromLittleEndian<quint32>(bytes + 80)) == fileSize)
    {
        fits.push_back(Stl);
    }

    // Text formats, after a byte order mark and blank space.
    const char* text = data;
    const char* end = data + size;
    if (startsWith(text, size, "\xef\xbb\xbf"))
    {
        text += 3;
    }
    while (text < end && (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n'))
    {
        ++text;
    }
    const qint64 left = end - text;
    if (startsWith(text, left, "solid"))
    {
        fits.push_back(Stl);
    }
    else if (startsWith(text, left, "{"))
    {
        if (contains(text, left, "\"asset\""))
        {
            fits.push_back(Gltf);
        }
    }
    else if (startsWith(text, left, "<"))
    {
        if (contains(text, left, "<COLLADA"))
        {
            fits.push_back(Collada);
        }
    }
    else if (startsWith(text, left, "; FBX"))
    {
        fits.push_back(Fbx);
    }
    else if (startsWith(text, left, "# .PCD"))
    {
        fits.push_back(Pcd);
    }
    else if (startsWith(text, left, "0\n") || startsWith(text, left, "0\r\n") ||
             startsWith(text, left, "999\n") || startsWith(text, left, "999\r\n"))
    {
        // DXF: pairs of lines, a group code and its value, from "0" and "SECTION" on.
        if (contains(text, std::min<qint64>(left, 4096), "SECTION"))
        {
            fits.push_back(Dxf);
        }
    }
    if (fits.empty() || (fits.size() == 1 && fits[0] == Stl && !startsWith(text, left, "solid")))
    {
        // No text format claims the file: its lines may.
        recogniseLines(text, left, fits, undecided);
    }

    if (std::find(fits.begin(), fits.end(), suffix) != fits.end() ||
        std::find(undecided.begin(), undecided.end(), suffix) != undecided.end())
    {
        return suffix;
    }
    return fits.empty() ? Unknown : fits.front();
}

} // namespace ScanFormat
