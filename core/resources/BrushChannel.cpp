/*
 * Turns a bitmap into the float values of one brush channel and moves that bitmap to and from a
 * brush's files. The constructors with arguments and a successful load() all go through build(),
 * which replaces size, scale, bitmap and components together, so these stay in step. Loading takes
 * a file name from the definition reader, checks it and then reads the image; saving puts the name
 * into the definition and hands over the kept bitmap. The component values are derived from the
 * bitmap and are not saved.
 */
#include "BrushChannel.h"

#include <QDir>

#include "BrushDefinitionReader.h"
#include "BrushFileSet.h"

namespace
{

// The luminance weights of the brush files, as floats.
float luminance(QRgb pixel)
{
    // The weights add up to 1 and 0.003921569 is about 1/255, so the result runs from 0 to about
    // 1: pure red gives 0.3 * 255 / 255 = 0.3.
    return (0.3f * float(qRed(pixel)) + 0.59f * float(qGreen(pixel)) +
            0.11f * float(qBlue(pixel))) *
           0.003921569f;
}

} // namespace

BrushChannel::BrushChannel() = default;

BrushChannel::BrushChannel(QSize size, int nOfComponents, float scale, const QImage* image)
{
    build(size, nOfComponents, scale, image);
}

BrushChannel::BrushChannel(const BrushChannel* other)
{
    build(other->getSize(), other->nOfComponents, other->scale, &other->bitmap);
}

void BrushChannel::build(QSize size, int count, float factor, const QImage* image)
{
    width = size.width();
    height = size.height();
    // Only stored: the component values below are not multiplied by it.
    scale = factor;
    nOfComponents = qMax(0, count);
    bitmap = image != nullptr ? image->copy() : QImage();
    components.clear();
    // Made before the checks below, so getComponent() has something to return even when there is
    // no usable bitmap.
    for (int i = 0; i < nOfComponents; ++i)
    {
        components.push_back(std::make_unique<ChannelComponent>(size));
    }
    if (bitmap.isNull() || width <= 0 || height <= 0 ||
        (nOfComponents != 1 && nOfComponents != 2 && nOfComponents != 3))
    {
        return;
    }
    // Palette and other formats are read through their colour values.
    const QImage scaled =
        bitmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    // The scaled copy has exactly width x height pixels, and Format_ARGB32 keeps each as one QRgb,
    // which the cast of the scan line relies on.
    for (int y = 0; y < height; ++y)
    {
        const QRgb* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < width; ++x)
        {
            const QRgb pixel = line[x];
            if (nOfComponents == 3)
            {
                components[0]->setValue(x, y, float(qRed(pixel)) / 255.0f);
                components[1]->setValue(x, y, float(qGreen(pixel)) / 255.0f);
                components[2]->setValue(x, y, float(qBlue(pixel)) / 255.0f);
            }
            else
            {
                // A second component (the position's) is filled by the mapper, not from here.
                components[0]->setValue(x, y, luminance(pixel));
            }
        }
    }
}

ChannelComponent* BrushChannel::getComponent(int i) const
{
    if (i < 0 || i >= nOfComponents)
    {
        return nullptr;
    }
    return components[static_cast<size_t>(i)].get();
}

bool BrushChannel::isPlainFileName(const QString& name)
{
    // Without a separator only the two directory names lead elsewhere; dots inside a name
    // ("Wait...Diff.Color.bmp") are harmless.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
           name != QLatin1String("..") && !name.contains(QChar(0));
}

// build() runs only once the image is loaded, so a result of -1 or 0 leaves the channel's earlier
// content as it was.
int BrushChannel::load(BrushDefinitionReader& reader, const QString& directory, int count,
                       QSize size, QString* reason)
{
    QByteArray word;
    if (!reader.readWord(BrushDefinitionReader::fileNameWordSize, &word))
    {
        return -1;
    }
    const QString name = QString::fromLocal8Bit(word);
    // A name from the file must not lead out of the brush's directory.
    if (!isPlainFileName(name))
    {
        if (reason != nullptr)
        {
            *reason =
                QStringLiteral("its bitmap name \"%1\" leads out of the brush's folder").arg(name);
        }
        return 0;
    }
    QImage image;
    if (!image.load(QDir::toNativeSeparators(directory + QLatin1Char('/') + name)))
    {
        if (reason != nullptr)
        {
            *reason = QStringLiteral("its bitmap \"%1\" cannot be read").arg(name);
        }
        return 0;
    }
    build(size, count, 1.0f, &image);
    return 1;
}

int BrushChannel::save(BrushFileSet& files, const QString& directory, const QString& fileName) const
{
    // Nothing is put around the name. The caller must separate it with white space, and the name
    // must contain none, because readWord() ends a word there.
    files.definition() += fileName.toLocal8Bit();
    if (!files.addBitmap(QDir::toNativeSeparators(directory + QLatin1Char('/') + fileName), bitmap))
    {
        return -1;
    }
    return 1;
}
