#include <QApplication>

#include "FileCommands.h"
#include "TessalyWindow.h"

int main(int argc, char** argv)
{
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
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
    {
        window->setCurrentFileFilter(FileCommands::allSupportedFilesFilter);
        window->load(arguments.at(1));
    }
    QObject::connect(&application, &QApplication::lastWindowClosed, &application,
                     &QApplication::quit);
    return application.exec();
}
