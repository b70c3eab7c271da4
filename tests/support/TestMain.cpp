#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TemporarySettings.h"
#include "ThreadDrain.h"

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Tests never touch the user's settings, nor do the programs they start.
    QTemporaryDir settings;
    qputenv(TemporarySettings::runFolderVariable, settings.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (settings.path() + QStringLiteral("/user")).toLocal8Bit());
    TemporarySettings::point(settings.path());
    QCoreApplication::setOrganizationName(QStringLiteral("TessalyTests"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    int result = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    // The toolkit's worker threads end after the application object; the leak check at exit
    // must not meet one half gone.
    waitForPooledThreadsToEnd(5000);
    return result;
}
