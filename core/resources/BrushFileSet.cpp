#include "BrushFileSet.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <memory>
#include <vector>

bool BrushFileSet::addBitmap(const QString& path, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "BMP"))
    {
        return false;
    }
    bitmaps.append({path, bytes});
    return true;
}

namespace
{

bool failWrite(QString* reason, const QSaveFile& file)
{
    if (reason != nullptr)
    {
        *reason = QStringLiteral("cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
    }
    return false;
}

} // namespace

bool BrushFileSet::write(QString* reason) const
{
    // The definition goes last, so that a reader never meets it before its bitmaps.
    QList<File> files = bitmaps;
    files.append({definitionPath, definitionText});

    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const File& file : files)
    {
        auto saveFile = std::make_unique<QSaveFile>(file.path);
        // A short write (a full disk, a file-size limit) shows only in the count or in the
        // flush; both are checked before anything is renamed.
        if (!saveFile->open(QIODevice::WriteOnly) ||
            saveFile->write(file.bytes) != file.bytes.size() || !saveFile->flush() ||
            saveFile->error() != QFileDevice::NoError)
        {
            // The unfinished temporary files are removed with their QSaveFile objects.
            return failWrite(reason, *saveFile);
        }
        pending.push_back(std::move(saveFile));
    }
    for (const std::unique_ptr<QSaveFile>& saveFile : pending)
    {
        if (!saveFile->commit())
        {
            return failWrite(reason, *saveFile);
        }
    }
    return true;
}
