#pragma once

#include "ScanCodec.h"

// XYZ text as a format of its own, so that a name ending in .xyz is saved as XYZ text
// (x y z nx ny nz r g b). Reads like the scan format.
class XyzCodec : public ScanCodec
{
public:
    bool isReadable(const char* header) override;
    bool isReadableFile(const QByteArray& start, qint64 fileSize, const QString& fileName) override;
    // Always XYZ text of the active object.
    bool writeToFile(QString fileName, bool activeObjectOnly) override;
    QString getFileFilter() override { return QStringLiteral("XYZ Points (*.xyz)"); }
    QString getFileSuffix() override { return QStringLiteral("xyz"); }
};
