#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

// Small opaque pictures whose every pixel differs from its neighbours, so that a lost or
// shifted pixel shows in a comparison.
inline QImage makeTestImage(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            image.setPixel(x, y,
                           qRgb((x * 37 + seed * 11) % 256, (y * 53 + seed * 7) % 256,
                                (x * y + seed * 3) % 256));
        }
    }
    return image;
}

inline QImage makeGreyImage(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
