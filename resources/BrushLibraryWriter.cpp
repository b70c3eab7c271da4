// Writes the bundled brushes and bitmaps into the runnable tree at build time.

#include "BrushLibrary.h"

#include <QGuiApplication>
#include <QStringList>
#include <QtDebug>

int main(int argc, char** argv)
{
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3)
    {
        qCritical("Usage: BrushLibraryWriter <brush folder> <bitmap folder>");
        return 1;
    }
    return writeBundledBrushes(arguments.at(1)) && writeBundledBitmaps(arguments.at(2)) ? 0 : 1;
}
