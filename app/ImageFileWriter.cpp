/*
 * Turns an image into bytes in memory and then stores the bytes as a file. The functions share no
 * state, so FrameWriter can encode on several threads and write the files one at a time. A reason
 * is set only on failure.
 */
#include "ImageFileWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSaveFile>

QStringList ImageFileWriter::getOutputFormats()
{
    QStringList formats;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
    {
        // Qt's png becomes PNG here; encode() lowers it again for QImageWriter.
        formats << QString::fromLatin1(format).toUpper();
    }
    return formats;
}

bool ImageFileWriter::write(const QImage& image, const QString& fileName, const QString& format,
                            int quality, QString* reason)
{
    // Encoded first, so that a format that cannot take the image touches no file.
    QByteArray bytes;
    return encode(image, format, quality, &bytes, reason) && writeFile(bytes, fileName, reason);
}

bool ImageFileWriter::encode(const QImage& image, const QString& format, int quality,
                             QByteArray* bytes, QString* reason)
{
    QBuffer buffer(bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is given outright, so the file name's suffix has no say in it.
    QImageWriter writer(&buffer, format.toLower().toLatin1());
    writer.setQuality(quality);
    if (!writer.write(image))
    {
        *reason = QStringLiteral("%1 cannot store this image: %2")
                      .arg(format.toUpper(), writer.errorString());
        return false;
    }
    return true;
}

bool ImageFileWriter::writeFile(const QByteArray& bytes, const QString& fileName, QString* reason)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
    {
        *reason = file.errorString();
        return false;
    }
    // A full disk shows as a short write, which commit() alone would not notice.
    if (file.write(bytes) != bytes.size())
    {
        *reason = file.errorString();
        // The error text must be read first, because cancelWriting() replaces it with its own.
        file.cancelWriting();
        return false;
    }
    // Until this succeeds, an existing file under that name keeps its old content.
    if (!file.commit())
    {
        *reason = file.errorString();
        return false;
    }
    return true;
}
