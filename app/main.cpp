#include <QApplication>

#include "BatchCommandLine.h"
#include "BatchMode.h"
#include "FileCommands.h"
#include "TessalyWindow.h"
#include "ThreadDrain.h"

namespace
{

int runWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    TessalyWindow* window =
        new TessalyWindow(BatchCommandLine::asksForSettingsReset(QCoreApplication::arguments()));
    if (!window->isStartedUp())
    {
        delete window;
        return -1;
    }
    // The window's title names the scene's file and shows whether it has unsaved changes.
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

} // namespace

int main(int argc, char** argv)
{
    // Where the settings of the window are kept between runs.
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    // Decided before the toolkit starts: a batch command must not need a display.
    const int result = BatchCommandLine::asksForBatch(argc, argv) ? BatchMode::run(argc, argv)
                                                                  : runWindow(argc, argv);
    // The toolkit ends some worker threads in the background after its application object.
    waitForPooledThreadsToEnd(2000);
    return result;
}
