#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Writes images in the formats Qt can write, so that a failure never leaves a partial file in
// place of an existing one.
class ImageFileWriter
{
public:
    // Qt's image output formats in upper case ("BMP", "JPEG", "PNG", ...).
    static QStringList getOutputFormats();
    // Encodes the image in the format (quality -1: the format's default) and writes it through
    // a temporary file in the same folder that is then renamed over the target. False, with
    // the reason, when the format cannot take the image or the file cannot be written.
    static bool write(const QImage& image, const QString& fileName, const QString& format,
                      int quality, QString* reason);
    // The two halves of write(): the image's bytes in the format, and the bytes as the file.
    static bool encode(const QImage& image, const QString& format, int quality, QByteArray* bytes,
                       QString* reason);
    static bool writeFile(const QByteArray& bytes, const QString& fileName, QString* reason);
};
