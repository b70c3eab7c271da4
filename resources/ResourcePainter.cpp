// Paints the program's icons and pictures at build time, so no binary image lives in the
// repository and every picture shares one style.

#include "ApplicationImages.h"
#include "EditIcons.h"
#include "PaintStyle.h"
#include "SelectionIcons.h"
#include "ToolBarIcons.h"
#include "ToolIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QStringList>
#include <QtDebug>

namespace
{

enum class Look
{
    Normal,
    Disabled
};

using PaintFunction = void (*)(QPainter&, const QSize&);

struct ImageRecipe
{
    const char* fileName;
    QSize size;
    PaintFunction paint;
    Look look;
};

constexpr QSize iconSize(32, 32);

// A new picture is one line here and its name in resources/CMakeLists.txt.
const ImageRecipe recipes[] = {
    {"TessalyIcon.png", QSize(64, 64), paintTessalyIcon, Look::Normal},
    {"FileOpenIcon.png", iconSize, paintFileOpenIcon, Look::Normal},
    {"FileSaveIcon.png", iconSize, paintFileSaveIcon, Look::Normal},
    {"FileSaveIcon_disabled.png", iconSize, paintFileSaveIcon, Look::Disabled},
    {"FitToViewIcon.png", iconSize, paintFitToViewIcon, Look::Normal},
    {"FitToViewIcon_disabled.png", iconSize, paintFitToViewIcon, Look::Disabled},
    {"PreviewRendererIcon.png", iconSize, paintPreviewRendererIcon, Look::Normal},
    {"ToolSettingsIcon.png", iconSize, paintToolSettingsIcon, Look::Normal},
    {"ToolSettingsIcon_disabled.png", iconSize, paintToolSettingsIcon, Look::Disabled},
    {"WhatsThisIcon.png", iconSize, paintWhatsThisIcon, Look::Normal},
    {"UndoIcon.png", iconSize, paintUndoIcon, Look::Normal},
    {"UndoIcon_disabled.png", iconSize, paintUndoIcon, Look::Disabled},
    {"RedoIcon.png", iconSize, paintRedoIcon, Look::Normal},
    {"RedoIcon_disabled.png", iconSize, paintRedoIcon, Look::Disabled},
    {"ColorChooserIcon.png", iconSize, paintColorChooserIcon, Look::Normal},
    {"BrushChooserToolIcon.png", iconSize, paintBrushChooserIcon, Look::Normal},
    {"BrushChooserToolIcon_disabled.png", iconSize, paintBrushChooserIcon, Look::Disabled},
    {"BitmapManagerToolIcon.png", iconSize, paintBitmapManagerIcon, Look::Normal},
    {"BitmapManagerToolIcon_disabled.png", iconSize, paintBitmapManagerIcon, Look::Disabled},
    {"splash.png", QSize(420, 240), paintSplash, Look::Normal},
    {"NavigationIcon.png", iconSize, paintNavigationIcon, Look::Normal},
    {"NavigationIcon_disabled.png", iconSize, paintNavigationIcon, Look::Disabled},
    {"BuilderIcon.png", iconSize, paintBuilderIcon, Look::Normal},
    {"BuilderIcon_disabled.png", iconSize, paintBuilderIcon, Look::Disabled},
    {"ColorPickerToolIcon.png", iconSize, paintColorPickerToolIcon, Look::Normal},
    {"ColorPickerToolIcon_disabled.png", iconSize, paintColorPickerToolIcon, Look::Disabled},
    {"EllipseIcon.png", iconSize, paintEllipseIcon, Look::Normal},
    {"EllipseIcon_disabled.png", iconSize, paintEllipseIcon, Look::Disabled},
    {"LassoIcon.png", iconSize, paintLassoIcon, Look::Normal},
    {"LassoIcon_disabled.png", iconSize, paintLassoIcon, Look::Disabled},
    {"PolygonIcon.png", iconSize, paintPolygonIcon, Look::Normal},
    {"PolygonIcon_disabled.png", iconSize, paintPolygonIcon, Look::Disabled},
    {"RectangleIcon.png", iconSize, paintRectangleIcon, Look::Normal},
    {"RectangleIcon_disabled.png", iconSize, paintRectangleIcon, Look::Disabled},
    {"BrushIcon.png", iconSize, paintBrushIcon, Look::Normal},
    {"BrushIcon_disabled.png", iconSize, paintBrushIcon, Look::Disabled},
    {"DaubIcon.png", iconSize, paintDaubIcon, Look::Normal},
    {"DaubIcon_disabled.png", iconSize, paintDaubIcon, Look::Disabled},
    {"SieveIcon.png", iconSize, paintSieveIcon, Look::Normal},
    {"SieveIcon_disabled.png", iconSize, paintSieveIcon, Look::Disabled},
    {"LampIcon.png", iconSize, paintLampIcon, Look::Normal},
    {"LampIcon_disabled.png", iconSize, paintLampIcon, Look::Disabled},
    {"LampCursor.png", iconSize, paintLampCursor, Look::Normal},
};

QImage paintImage(const ImageRecipe& recipe)
{
    QImage image(recipe.size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    recipe.paint(painter, recipe.size);
    painter.end();
    if (recipe.look == Look::Disabled)
    {
        return disabledLook(image);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv)
{
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const QStringList arguments = application.arguments();
    if (arguments.size() < 2)
    {
        qCritical("Usage: ResourcePainter <output folder> <file name>...");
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
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());
    const QSet<QString> knownSet(known.begin(), known.end());
    if (wantedSet != knownSet)
    {
        qCritical() << "Files asked for but not painted:" << (wantedSet - knownSet).values()
                    << "painted but not asked for:" << (knownSet - wantedSet).values();
        return 1;
    }

    const QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral(".")))
    {
        qCritical() << "Cannot create" << folder.path();
        return 1;
    }
    for (const ImageRecipe& recipe : recipes)
    {
        const QString path = folder.filePath(QString::fromLatin1(recipe.fileName));
        if (!paintImage(recipe).save(path, "PNG"))
        {
            qCritical() << "Cannot write" << path;
            return 1;
        }
    }
    return 0;
}
