#include <QApplication>
#include <gtest/gtest.h>

#include "ThreadDrain.h"

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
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
