// Progress of long work on standard error: a line at every tenth into a file or a pipe, a bar
// that fills up in place on a terminal; the results stay alone on standard output.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <fcntl.h>
#include <unistd.h>

#include "BatchFixture.h"
#include "Surfel1.h"
#include "model/Scene.h"

namespace
{

class BatchProgressTest : public BatchTest
{
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        Scene::getInstance()->addObject(makeObject("Ball", 20000, 3, Surfel1::PROPERTY_DESCRIPTOR),
                                        true, false);
        writeScene(path("ball.tly"));
    }
};

} // namespace

TEST_F(BatchProgressTest, IntoAPipeEveryStepShowsItsTenthsInOrder)
{
    const BatchResult result = run({"--convert", "ball.tly", "ball.slf"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, "Wrote ball.slf (Surfel List File (*.slf)): 1 object, 20000 surfels\n");
    const QRegularExpression line("^(Reading ball\\.tly|Writing ball\\.slf): (\\d+)%$");
    QStringList steps;
    int last = 0;
    for (const QString& text : result.err.split('\n', Qt::SkipEmptyParts))
    {
        const QRegularExpressionMatch match = line.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        const int percent = match.captured(2).toInt();
        if (steps.isEmpty() || steps.last() != match.captured(1))
        {
            steps << match.captured(1);
            last = 0;
        }
        EXPECT_EQ(percent % 10, 0);
        EXPECT_GT(percent, last);
        last = percent;
        if (percent == 100)
        {
            EXPECT_EQ(percent, 100);
        }
    }
    EXPECT_EQ(steps, (QStringList{"Reading ball.tly", "Writing ball.slf"}));
    // Ten lines each: the files are large enough for every tenth to be reported.
    EXPECT_EQ(result.err.count("Reading ball.tly: "), 10);
    EXPECT_TRUE(result.err.endsWith("Writing ball.slf: 100%\n"));
}

TEST_F(BatchProgressTest, OnATerminalABarFillsUpInPlace)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    QProcess process;
    process.setProgram(TESSALY_PROGRAM);
    process.setArguments({"--convert", "ball.tly", "ball.ply"});
    process.setWorkingDirectory(work.path());
    process.setChildProcessModifier([terminal] { dup2(terminal, STDERR_FILENO); });
    process.start();
    close(terminal);
    // The terminal's buffer is small: read it while the program writes.
    QByteArray shown;
    QElapsedTimer clock;
    clock.start();
    char buffer[4096];
    for (bool running = true; running && clock.elapsed() < 300000;)
    {
        running = !process.waitForFinished(20);
        for (ssize_t n; (n = read(master, buffer, sizeof(buffer))) > 0;)
        {
            shown.append(buffer, static_cast<int>(n));
        }
    }
    close(master);
    ASSERT_EQ(process.exitCode(), 0) << shown.toStdString();
    EXPECT_EQ(process.readAllStandardOutput(),
              "Wrote ball.ply (Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl *.gltf *.glb "
              "*.fbx *.dae *.3ds *.dxf)): 1 object, 20000 surfels\n");
    // One bar per step, redrawn with a carriage return, finished with a new line.
    EXPECT_TRUE(shown.startsWith("\rReading ball.tly [")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\rReading ball.tly [##############################] 100%\r\n"))
        << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("\rWriting ball.ply [##############################] 100%\r\n"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains("Reading ball.tly: "));
}
