/*
 * Generates the bundled brushes and bitmaps from computed patterns and writes them below a given
 * folder, sorted into subfolders. Two helpers do the writing: one assembles a brush from channels
 * and saves it, the other saves an image as PNG. Both create their folder on demand, log a failure
 * and return false. The two public functions go on after a failure and report success only if
 * everything was written.
 */
#include "BrushLibrary.h"

#include "ApplicationImages.h"
#include "BrushPatterns.h"
#include "model/SurfelInterface.h"
#include "resources/Brush.h"

#include <QDir>
#include <QPainter>
#include <QtDebug>

namespace
{

typedef SurfelInterface S;
using namespace BrushPatterns;

// The pattern calls for the painting and sculpting brushes use this size too, so image and brush
// agree.
const int brushSize = 32;

struct Channel
{
    // One of the surfel property constants, such as S::DIFFUSE_COLOR; it selects the brush channel
    // that the image fills.
    int property;
    QImage image;
    QImage alpha; // null: no alpha channel
};

bool writeBrush(const QString& directory, const QString& name,
                std::initializer_list<Channel> channels, int size = brushSize)
{
    // mkpath also creates missing parent folders and succeeds when the folder exists, so repeated
    // runs into the same tree work.
    if (!QDir(directory).mkpath(QStringLiteral(".")))
    {
        qCritical() << "Cannot create" << directory;
        return false;
    }
    Brush brush(name, QSize(size, size));
    for (const Channel& channel : channels)
    {
        brush.setChannel(channel.property, 1.0f, &channel.image);
        // Bump and the two textures pass a null image here and get no alpha channel.
        if (!channel.alpha.isNull())
        {
            brush.setAlphaChannel(channel.property, &channel.alpha);
        }
    }
    // A negative result signals failure; other values count as success.
    if (brush.save(directory) < 0)
    {
        qCritical() << "Cannot write the brush" << name << "into" << directory;
        return false;
    }
    return true;
}

bool writeBitmap(const QString& directory, const QString& name, const QImage& image)
{
    const QString path = QDir(directory).filePath(name);
    // The folder has to exist before the save, and the short circuit skips the save when it could
    // not be created.
    if (!QDir(directory).mkpath(QStringLiteral(".")) || !image.save(path, "PNG"))
    {
        qCritical() << "Cannot write" << path;
        return false;
    }
    return true;
}

QImage grey(int value)
{
    // The level counts as a share of 255: Glossy's 102 is 0.4, which the painter's factor of 100
    // turns into a shininess of 40.
    return solid(brushSize, QColor(value, value, value));
}

// The program's emblem on paper, as a picture to paint with.
QImage logo(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(252, 249, 242));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing);
    // An eighth on each side: at size 128 the margin is 16 and the emblem gets 96 pixels.
    const int margin = size / 8;
    // The icon is painted from the origin, so the origin is moved to the inner corner.
    painter.translate(margin, margin);
    paintTessalyIcon(painter, QSize(size - 2 * margin, size - 2 * margin));
    // Ended explicitly so that no painter is active on the image when it is returned.
    painter.end();
    return image;
}

QImage checkerBitmap()
{
    // Eight cells across 64 pixels make squares of 8 pixels. The PNG and the Checker brush share
    // this one definition.
    return checker(64, 8, QColor(40, 44, 56), QColor(236, 230, 214));
}

} // namespace

bool writeBundledBrushes(const QString& directory)
{
    const QString colours = directory + QStringLiteral("/Colours");
    const QString sculpt = directory + QStringLiteral("/Sculpt");
    const QImage soft = softDisc(brushSize);
    // &= does not short-circuit as && would, so the remaining brushes are still written after one
    // fails and each failure gets its own log line.
    bool written = true;
    written &= writeBrush(directory, "Soft Round",
                          {{S::DIFFUSE_COLOR, solid(brushSize, QColor(196, 58, 48)), soft}});
    written &= writeBrush(
        directory, "Hard Round",
        {{S::DIFFUSE_COLOR, solid(brushSize, QColor(40, 78, 160)), hardDisc(brushSize)}});
    // Lighting: a dull ambient, a strong specular highlight and a high shininess (the
    // painter takes shininess as 100 times the brush value).
    written &= writeBrush(directory, "Glossy",
                          {{S::AMBIENT_COEFFICIENT, grey(64), soft},
                           {S::DIFFUSE_COEFFICIENT, grey(153), soft},
                           {S::SPECULAR_COEFFICIENT, grey(230), soft},
                           {S::SHININESS, grey(102), soft},
                           {S::SPECULAR_COLOR, solid(brushSize, Qt::white), soft}});
    written &= writeBrush(colours, "Soft Green",
                          {{S::DIFFUSE_COLOR, solid(brushSize, QColor(70, 150, 70)), soft}});
    written &= writeBrush(colours, "Soft Yellow",
                          {{S::DIFFUSE_COLOR, solid(brushSize, QColor(240, 200, 50)), soft}});
    written &= writeBrush(colours, "Striped",
                          {{S::DIFFUSE_COLOR, rainbowStripes(brushSize, 3), hardDisc(brushSize)}});
    // Sculpting: the position channel's luminance is the height profile.
    written &= writeBrush(sculpt, "Bump", {{S::POSITION, dome(brushSize), QImage()}});
    // The ridge would end abruptly at the top and bottom of the brush; the fade as alpha lets it
    // run out there.
    written &= writeBrush(sculpt, "Ridge", {{S::POSITION, ridge(brushSize), ridgeFade(brushSize)}});
    // Textures for the parameterization tool, which maps a whole brush onto a selection: the
    // bundled bitmaps at their own resolution, one brush pixel per bitmap pixel.
    const QString textures = directory + QStringLiteral("/Textures");
    // The size has to be passed along: by default the brush would be 32 pixels square, while the
    // checker is 64 and the logo 128.
    written &= writeBrush(textures, "Checker", {{S::DIFFUSE_COLOR, checkerBitmap(), QImage()}},
                          checkerBitmap().width());
    written &= writeBrush(textures, "Logo", {{S::DIFFUSE_COLOR, logo(128), QImage()}}, 128);
    return written;
}

bool writeBundledBitmaps(const QString& directory)
{
    const QString masks = directory + QStringLiteral("/Masks");
    bool written = true;
    written &= writeBitmap(directory, "Checker.png", checkerBitmap());
    // The fixed seed yields the same picture on each build; 128 pixels at 16 per cell give 8 cells
    // a side.
    written &= writeBitmap(directory, "Noise.png", noise(128, 16, 20261220u));
    written &= writeBitmap(directory, "Logo.png", logo(128));
    written &= writeBitmap(directory, "Stripes.png", rainbowStripes(96, 4));
    // The masks come as RGB images with equal channels, so converting to 8-bit grey loses nothing
    // and saves single-channel files.
    written &= writeBitmap(masks, "Soft Disc.png",
                           softDisc(64).convertToFormat(QImage::Format_Grayscale8));
    written &= writeBitmap(masks, "Hard Disc.png",
                           hardDisc(64).convertToFormat(QImage::Format_Grayscale8));
    written &= writeBitmap(masks, "Dome.png", dome(64).convertToFormat(QImage::Format_Grayscale8));
    return written;
}
