// Paints the program's icons and pictures at build time, so no binary image lives in the
// repository and every picture shares one style.

#include "ApplicationImages.h"
#include "EditIcons.h"
#include "PaintStyle.h"
#include "SelectionIcons.h"
#include "ToolBarIcons.h"
#include "ToolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QtDebug>

namespace
{

// Selects what happens after painting: Normal keeps the colours, Disabled sends the finished
// picture through disabledLook. The paint function isn't told which one applies.
enum class Look
{
    Normal,
    Disabled
};

using PaintFunction = void (*)(QPainter&, const QSize&);

// One output file. A picture with two looks has two recipes that share a paint function, so a
// change to that function reaches both files.
struct ImageRecipe
{
    // Path relative to the runnable tree, with forward slashes. It must match the name passed on
    // the command line character for character, because main compares the two as plain strings.
    const char* fileName;
    // Size in pixels, used both for the image and as the argument of the paint function, so the
    // drawing is scaled to the canvas it gets.
    QSize size;
    PaintFunction paint;
    Look look;
};

constexpr QSize iconSize(32, 32);

// A new picture is one line here and its name in resources/CMakeLists.txt.
const ImageRecipe recipes[] = {
    {"Resources/TessalyIcon.png", QSize(64, 64), paintTessalyIcon, Look::Normal},
    {"Resources/FileOpenIcon.png", iconSize, paintFileOpenIcon, Look::Normal},
    {"Resources/FileSaveIcon.png", iconSize, paintFileSaveIcon, Look::Normal},
    {"Resources/FileSaveIcon_disabled.png", iconSize, paintFileSaveIcon, Look::Disabled},
    {"Resources/FitToViewIcon.png", iconSize, paintFitToViewIcon, Look::Normal},
    {"Resources/FitToViewIcon_disabled.png", iconSize, paintFitToViewIcon, Look::Disabled},
    {"Resources/PreviewRendererIcon.png", iconSize, paintPreviewRendererIcon, Look::Normal},
    {"Resources/ToolSettingsIcon.png", iconSize, paintToolSettingsIcon, Look::Normal},
    {"Resources/ToolSettingsIcon_disabled.png", iconSize, paintToolSettingsIcon, Look::Disabled},
    {"Resources/WhatsThisIcon.png", iconSize, paintWhatsThisIcon, Look::Normal},
    {"Resources/UndoIcon.png", iconSize, paintUndoIcon, Look::Normal},
    {"Resources/UndoIcon_disabled.png", iconSize, paintUndoIcon, Look::Disabled},
    {"Resources/RedoIcon.png", iconSize, paintRedoIcon, Look::Normal},
    {"Resources/RedoIcon_disabled.png", iconSize, paintRedoIcon, Look::Disabled},
    {"Resources/ColorChooserIcon.png", iconSize, paintColorChooserIcon, Look::Normal},
    {"Resources/BrushChooserToolIcon.png", iconSize, paintBrushChooserIcon, Look::Normal},
    {"Resources/BrushChooserToolIcon_disabled.png", iconSize, paintBrushChooserIcon,
     Look::Disabled},
    {"Resources/BitmapManagerToolIcon.png", iconSize, paintBitmapManagerIcon, Look::Normal},
    {"Resources/BitmapManagerToolIcon_disabled.png", iconSize, paintBitmapManagerIcon,
     Look::Disabled},
    {"Resources/splash.png", QSize(420, 240), paintSplash, Look::Normal},
    {"Resources/NavigationIcon.png", iconSize, paintNavigationIcon, Look::Normal},
    {"Resources/NavigationIcon_disabled.png", iconSize, paintNavigationIcon, Look::Disabled},
    {"Resources/BuilderIcon.png", iconSize, paintBuilderIcon, Look::Normal},
    {"Resources/BuilderIcon_disabled.png", iconSize, paintBuilderIcon, Look::Disabled},
    {"Resources/ColorPickerToolIcon.png", iconSize, paintColorPickerToolIcon, Look::Normal},
    {"Resources/ColorPickerToolIcon_disabled.png", iconSize, paintColorPickerToolIcon,
     Look::Disabled},
    {"Resources/EllipseIcon.png", iconSize, paintEllipseIcon, Look::Normal},
    {"Resources/EllipseIcon_disabled.png", iconSize, paintEllipseIcon, Look::Disabled},
    {"Resources/LassoIcon.png", iconSize, paintLassoIcon, Look::Normal},
    {"Resources/LassoIcon_disabled.png", iconSize, paintLassoIcon, Look::Disabled},
    {"Resources/PolygonIcon.png", iconSize, paintPolygonIcon, Look::Normal},
    {"Resources/PolygonIcon_disabled.png", iconSize, paintPolygonIcon, Look::Disabled},
    {"Resources/RectangleIcon.png", iconSize, paintRectangleIcon, Look::Normal},
    {"Resources/RectangleIcon_disabled.png", iconSize, paintRectangleIcon, Look::Disabled},
    {"Resources/BrushIcon.png", iconSize, paintBrushIcon, Look::Normal},
    {"Resources/BrushIcon_disabled.png", iconSize, paintBrushIcon, Look::Disabled},
    {"Resources/DaubIcon.png", iconSize, paintDaubIcon, Look::Normal},
    {"Resources/DaubIcon_disabled.png", iconSize, paintDaubIcon, Look::Disabled},
    {"Resources/SieveIcon.png", iconSize, paintSieveIcon, Look::Normal},
    {"Resources/SieveIcon_disabled.png", iconSize, paintSieveIcon, Look::Disabled},
    {"Resources/LampIcon.png", iconSize, paintLampIcon, Look::Normal},
    {"Resources/LampIcon_disabled.png", iconSize, paintLampIcon, Look::Disabled},
    {"Resources/LampCursor.png", iconSize, paintLampCursor, Look::Normal},
    {"Resources/UnfolderIcon.png", iconSize, paintUnfolderIcon, Look::Normal},
    {"Resources/UnfolderIcon_disabled.png", iconSize, paintUnfolderIcon, Look::Disabled},
    // The parameterization's dialog reads it from a folder of its own.
    {"Icons/DefaultPixmap.png", QSize(128, 128), paintDefaultPixmap, Look::Normal},
};

// Paints one recipe on a fresh transparent canvas with a painter of its own, so no transform, pen
// or brush carries over from one picture to the next. Both looks come back as Format_ARGB32.
QImage paintImage(const ImageRecipe& recipe)
{
    QImage image(recipe.size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this the areas an icon leaves open would hold
    // leftover memory instead of transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Set here once, so that paint functions start with smooth edges and text.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    recipe.paint(painter, recipe.size);
    // Painting has to be finished before the image is read, and the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    if (recipe.look == Look::Disabled)
    {
        return disabledLook(image);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Works in two stages: first the requested names are compared with the table, then each recipe is
// painted and saved in table order. A mismatch therefore writes nothing, while a failure in the
// second stage stops at once and leaves the files already saved in place. Either way the exit code
// is 1, which tells the build that the step failed.
int main(int argc, char** argv)
{
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen during construction, so the variable above has to be set first. The
    // object must also exist before fonts are used for painting text.
    QGuiApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    // The first entry is the program itself, the second the runnable tree. A tree without any file
    // names passes this test, but then fails the comparison below, since the table isn't empty.
    if (arguments.size() < 2)
    {
        qCritical("Usage: ResourcePainter <runnable tree> <folder/file name>...");
        return 1;
    }
    // The build names the files it expects; catching a name on one side only keeps the
    // build's outputs and this table in step.
    const QStringList wanted = arguments.mid(2);
    QStringList known;
    for (const ImageRecipe& recipe : recipes)
    {
        known << QString::fromLatin1(recipe.fileName);
    }
    // As sets, the names may come in any order, and a name given twice counts once.
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());
    const QSet<QString> knownSet(known.begin(), known.end());
    if (wantedSet != knownSet)
    {
        // Reports both directions at once. If the build asks for A and B and the table holds B and
        // C, A is listed as not painted and C as not asked for.
        qCritical() << "Files asked for but not painted:" << (wantedSet - knownSet).values()
                    << "painted but not asked for:" << (knownSet - wantedSet).values();
        return 1;
    }

    // The names are relative to the runnable tree, each in the folder the program reads it from.
    const QDir folder(arguments.at(1));
    for (const ImageRecipe& recipe : recipes)
    {
        const QString path = folder.filePath(QString::fromLatin1(recipe.fileName));
        // Creates the file's own folder with any missing parents, and succeeds if it is already
        // there. It runs for each recipe because the names lead to more than one folder.
        if (!QFileInfo(path).dir().mkpath(QStringLiteral(".")))
        {
            qCritical() << "Cannot create the folder of" << path;
            return 1;
        }
        // The format is named explicitly, so it doesn't depend on the file's suffix. PNG keeps the
        // alpha channel that the transparent background needs.
        if (!paintImage(recipe).save(path, "PNG"))
        {
            qCritical() << "Cannot write" << path;
            return 1;
        }
    }
    return 0;
}
