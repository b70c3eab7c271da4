/*
 * Accepts what ScanFormat recognises as Xyz and saves the active object, ignoring the second
 * argument. A bare header must hold 64 bytes, as that length is passed on.
 */
#include "XyzCodec.h"

#include "ScanFormat.h"

bool XyzCodec::isReadable(const char* header)
{
    return header != nullptr &&
           ScanFormat::recognise(header, 64, -1, ScanFormat::Unknown) == ScanFormat::Xyz;
}

bool XyzCodec::isReadableFile(const QByteArray& start, qint64 fileSize, const QString& fileName)
{
    return ScanFormat::recognise(start.constData(), start.size(), fileSize,
                                 ScanFormat::ofSuffix(fileName)) == ScanFormat::Xyz;
}

bool XyzCodec::writeToFile(QString fileName, bool)
{
    return writeActiveObject(fileName, true);
}
