/*
 * Supplies the XYZ record to SurfelFileWriter, which runs the loop over the surfels and handles
 * the file. The lambda appends nine numbers to the block, with a newline after the last, and the
 * header is empty, so the text starts with the first surfel.
 */
#include "XyzWriter.h"

#include <QByteArray>
#include <charconv>

#include "SurfelFileWriter.h"
#include "model/SurfelCollection.h"
#include "model/SurfelInterface.h"

namespace
{

void appendNumber(QByteArray& line, float value, char separator)
{
    char text[32];
    // Nine digits read back as the same float, also through a double.
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 9);
    // to_chars writes no terminating zero, so the length comes from its end pointer; 0.1f gives
    // 0.100000001.
    line.append(text, static_cast<int>(result.ptr - text));
    line += separator;
}

void appendNumber(QByteArray& line, int value, char separator)
{
    // An int needs at most 11 characters, as in -2147483648.
    char text[16];
    const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
    line.append(text, static_cast<int>(result.ptr - text));
    line += separator;
}

} // namespace

bool XyzWriter::write(const QString& fileName, SurfelCollection* surfels, QString* error)
{
    return SurfelFileWriter::write(
        fileName, QByteArray(), surfels,
        [](const SurfelInterface* surfel, QByteArray& block)
        {
            const Vector3D position = surfel->getPosition();
            const Vector3D normal = surfel->getNormal();
            const QRgb colour = surfel->getDiffuseColor();
            for (const float value :
                 {position.x, position.y, position.z, normal.x, normal.y, normal.z})
            {
                appendNumber(block, value, ' ');
            }
            appendNumber(block, qRed(colour), ' ');
            appendNumber(block, qGreen(colour), ' ');
            appendNumber(block, qBlue(colour), '\n');
        },
        error);
}
