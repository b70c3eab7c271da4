#include <QApplication>

#include "BatchCommandLine.h"
#include "BatchMode.h"
#include "FileCommands.h"
#include "TessalyWindow.h"

int main(int argc, char** argv)
{
    // Decided before the toolkit starts: a batch command must not need a display.
    if (BatchCommandLine::asksForBatch(argc, argv))
    {
        return BatchMode::run(argc, argv);
    }
    QApplication application(argc, argv);
    TessalyWindow* window = new TessalyWindow();
    if (!window->isStartedUp())
    {
        delete window;
        return -1;
    }
    window->setWindowTitle(QStringLiteral("Tessaly"));
    window->show();
    // Let the window appear before a large scene from the command line is read.
    QCoreApplication::processEvents();
    const QString file = BatchCommandLine::getWindowFile(QCoreApplication::arguments());
    if (!file.isEmpty())
    {
        window->setCurrentFileFilter(FileCommands::allSupportedFilesFilter);
        window->load(file);
    }
    QObject::connect(&application, &QApplication::lastWindowClosed, &application,
                     &QApplication::quit);
    return application.exec();
}
