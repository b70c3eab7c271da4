#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "tessalycore_export.h"

class QImage;

// The files of one brush, gathered in memory and written together: every file goes to a
// temporary file beside its target first, and only when all of them were written whole are
// they renamed over the old ones. A failed save therefore leaves the old brush as it was.
class TESSALYCORE_EXPORT BrushFileSet
{
public:
    // The text of the definition file, which the brush and its channels append to.
    QByteArray& definition() { return definitionText; }
    void setDefinitionPath(const QString& path) { definitionPath = path; }

    // Encodes the image as BMP for the given path; false when it cannot be encoded.
    bool addBitmap(const QString& path, const QImage& image);

    // Writes everything; false when any file could not be written whole or renamed, with the
    // file and the system's reason in reason (when given).
    bool write(QString* reason = nullptr) const;

private:
    struct File
    {
        QString path;
        QByteArray bytes;
    };

    QByteArray definitionText;
    QString definitionPath;
    QList<File> bitmaps;
};
