// The command line: which arguments start the window and which a batch command, and every way
// of getting a batch command wrong, as the program answers it when run as a process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

#include "BatchCommandLine.h"
#include "BatchFixture.h"
#include "model/Scene.h"

namespace
{

// One row of the routing table. The arguments leave out the program name, which the loop puts in
// front, and windowFile is compared only when batch is false, so the batch rows leave it empty.
struct Routing
{
    std::vector<const char*> arguments;
    bool batch;
    const char* windowFile;
};

class BatchCommandLineTest : public BatchTest
{
};

} // namespace

TEST(BatchRouting, TheWindowKeepsItsFileAndTheToolkitsOptions)
{
    // An option that neither the window nor the toolkit knows, such as --nonsense or -x, counts as
    // a batch command, so that it is answered with an error instead of opening a window. A lone
    // "-" is a file name, and so is whatever follows "--", even when it begins with a dash. The
    // value of -platform must be passed over, or "xcb" would be taken for the file.
    const Routing cases[] = {
        {{}, false, ""},
        {{"scan.tly"}, false, "scan.tly"},
        {{"--gui", "scan.tly"}, false, "scan.tly"},
        {{"--reset-settings"}, false, ""},
        {{"--reset-settings", "scan.tly"}, false, "scan.tly"},
        {{"scan.tly", "--reset-settings"}, false, "scan.tly"},
        {{"-platform", "xcb", "scan.tly"}, false, "scan.tly"},
        {{"--style=fusion", "-reverse", "scan.tly"}, false, "scan.tly"},
        {{"--", "-odd-name.tly"}, false, "-odd-name.tly"},
        {{"-"}, false, "-"},
        {{"--info", "scan.tly"}, true, ""},
        {{"scan.tly", "-o", "x.png"}, true, ""},
        {{"-platform", "offscreen", "--render", "a.tly"}, true, ""},
        {{"--nonsense"}, true, ""},
        {{"-x"}, true, ""},
    };
    for (const Routing& routing : cases)
    {
        // The vector has the shape of the argv that main gets, with the program name at index 0.
        // The casts only fit the parameter type: the strings are literals, and writing through
        // these pointers would be undefined.
        std::vector<char*> argv{const_cast<char*>("tessaly")};
        QStringList arguments{QStringLiteral("tessaly")};
        for (const char* argument : routing.arguments)
        {
            argv.push_back(const_cast<char*>(argument));
            arguments << QString::fromLatin1(argument);
        }
        SCOPED_TRACE(arguments.join(' ').toStdString());
        EXPECT_EQ(BatchCommandLine::asksForBatch(static_cast<int>(argv.size()), argv.data()),
                  routing.batch);
        if (!routing.batch)
        {
            // The toolkit has taken its own options by the time the window asks.
            QStringList left{QStringLiteral("tessaly")};
            // getBatchArguments plays the part of the toolkit here, because it drops the toolkit's
            // options. For "-platform xcb scan.tly" it returns "tessaly scan.tly"; mid(1) then
            // skips the program name, which the list already holds, and getWindowFile has to find
            // scan.tly.
            for (const QString& argument :
                 BatchCommandLine::getBatchArguments(static_cast<int>(argv.size()), argv.data())
                     .mid(1))
            {
                left << argument;
            }
            EXPECT_EQ(BatchCommandLine::getWindowFile(left), QLatin1String(routing.windowFile));
        }
    }
}

TEST(BatchRouting, OnlyTheWindowsOwnOptionResetsTheSettings)
{
    // These lists begin with the program name, since asksForSettingsReset takes the whole command
    // line. The option counts before or after the file, and the last row rules out a match on the
    // beginning of a longer word.
    const struct
    {
        QStringList arguments;
        bool reset;
    } cases[] = {
        {{"tessaly"}, false},
        {{"tessaly", "scan.tly"}, false},
        {{"tessaly", "--reset-settings"}, true},
        {{"tessaly", "scan.tly", "--reset-settings"}, true},
        // After "--" it is the name of a file.
        {{"tessaly", "--", "--reset-settings"}, false},
        {{"tessaly", "--reset-settingsX"}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(BatchCommandLine::asksForSettingsReset(c.arguments), c.reset);
    }
}

TEST(BatchRouting, TheToolkitsOptionsAreNotTheBatchCommands)
{
    // One toolkit option has its value in the next argument and the other has it behind "=". Only
    // the first may take the following word with it: were -style=fusion to do so too, a.tly would
    // be lost. The program name stays at the front, and the rest keeps its order.
    std::vector<const char*> argv{"tessaly", "-platform",     "offscreen",
                                  "--info",  "-style=fusion", "a.tly"};
    EXPECT_EQ(BatchCommandLine::getBatchArguments(static_cast<int>(argv.size()),
                                                  const_cast<char**>(argv.data())),
              (QStringList{"tessaly", "--info", "a.tly"}));
}

TEST_F(BatchCommandLineTest, BadUsageEndsWithStatusTwoALineAndTheUsage)
{
    // Each message is compared as a beginning, so the rest of a line may change without breaking a
    // row. The three bad sizes differ in kind: "12" has no height, "0x10" has no width to draw,
    // and "20000x10" is wider than the program accepts. The short -o is reported under its long
    // name, --output.
    const struct
    {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--frobnicate"}, "unknown option 'frobnicate'"},
        {{"--info"}, "--info needs at least one FILE"},
        {{"--convert", "a.tly"}, "--convert needs IN and OUT, got 1 file"},
        {{"--convert", "a.tly", "b.slf", "c.ply"}, "--convert needs IN and OUT, got 3 files"},
        {{"--render", "a.tly"}, "--render needs -o PICTURE"},
        {{"--render", "-o", "a.png"}, "--render needs one FILE, got 0"},
        {{"--render", "a.tly", "-o"}, "missing value after '-o'"},
        {{"--render", "a.tly", "-o", "a.png", "--size", "12"}, "--size needs WIDTHxHEIGHT"},
        {{"--render", "a.tly", "-o", "a.png", "--size", "0x10"}, "--size needs WIDTHxHEIGHT"},
        {{"--render", "a.tly", "-o", "a.png", "--size", "20000x10"}, "--size needs WIDTHxHEIGHT"},
        {{"--render", "a.tly", "-o", "a.png", "--turn", "north,10"}, "--turn needs AZIMUTH"},
        {{"--render", "a.tly", "-o", "a.png", "--turn", "10"}, "--turn needs AZIMUTH"},
        {{"--render", "a.tly", "-o", "a.png", "--threads", "0"}, "--threads needs a whole"},
        {{"--info", "a.tly", "--samples", "-5"}, "--samples needs a positive whole number"},
        {{"--json", "a.tly"}, "--json goes with --info"},
        {{"--info", "a.tly", "--reset-settings"},
         "--reset-settings goes with the window, not with a batch command"},
        {{"--info", "a.tly", "--fit"}, "--fit goes with --render"},
        {{"--convert", "a.tly", "b.tly", "-o", "x.png"}, "--output goes with --render"},
        {{"--render", "a.tly", "-o", "x.png", "--active-only"},
         "--active-only goes with --convert"},
        {{"--samples", "10", "a.tly"}, "--samples goes with --info, --convert or --render"},
        {{"--info", "--convert", "a.tly", "b.tly"}, "give only one of --info, --convert"},
        {{"--convert", "a.tly", "b.obj"}, "cannot write b.obj: no format writes .obj files"},
        {{"--convert", "a.tly", "b"}, "cannot write b: its name has no suffix"},
        {{"--render", "a.tly", "-o", "a.nopicture"},
         "cannot write a.nopicture: no image format writes .nopicture files"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const BatchResult result = run(c.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.firstError().startsWith(QStringLiteral("tessaly: ") + c.message))
            << result.err.toStdString();
        // Standard output stays empty on failure, so a script that reads it never gets an error
        // text in place of a result.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        // Three rows have well-formed arguments but a target name that no format can write. The
        // usage would not help there, so it is asked for only in the other rows.
        if (!result.firstError().startsWith(QLatin1String("tessaly: cannot write")))
        {
            // The line break in front requires the usage to start on a line of its own after the
            // message.
            EXPECT_TRUE(result.err.contains(QLatin1String("\nUsage: tessaly [FILE]\n")));
            EXPECT_TRUE(result.err.contains(QLatin1String("tessaly --render FILE -o PICTURE")));
        }
    }
}

TEST_F(BatchCommandLineTest, HelpAndVersionGoToStandardOutput)
{
    // Help that was asked for is a result and not an error, so it goes to standard output with
    // status 0 and can be piped. The "--info -h" run below lacks its FILE, which alone would end
    // with status 2.
    const BatchResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_TRUE(help.out.startsWith(QLatin1String("Usage: tessaly [FILE]\n")));
    for (const char* option :
         {"--info", "--json", "--convert", "--active-only", "--samples", "--render", "--output",
          "--size", "--fit", "--turn", "--threads", "--gui", "--version"})
    {
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    }
    // Help wins over a command line that is otherwise wrong.
    EXPECT_EQ(run({"--info", "-h"}).status, 0);

    // Only the text up to "0." is fixed, so the test holds through later minor versions.
    const BatchResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QLatin1String("Tessaly 0.")));
}

TEST_F(BatchCommandLineTest, FilesThatCannotBeReadEndWithStatusOneAndTheReason)
{
    // This scene lives in the test's own process. The program runs in another one and sees only
    // the files written from it.
    Scene* scene = Scene::getInstance();
    scene->addObject(makeObject("Ball", 300, 1, 0), true, false);
    writeScene(path("good.tly"));
    QFile::copy(path("good.tly"), path("cut.tly"));
    // Half the file keeps its beginning, so it still starts like a scene file but ends too early.
    // The reason given for it is left open in the table below.
    QFile::resize(path("cut.tly"), QFileInfo(path("good.tly")).size() / 2);
    // The suffix is right and the contents are not, which shows that the contents decide whether a
    // file can be read.
    QFile junk(path("junk.tly"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no scene in here\n");
    junk.close();
    // A folder with the name of a scene file serves below both as an input and as a target.
    QDir(work.path()).mkdir(QStringLiteral("folder.tly"));

    // The arguments are well formed in every row and only the files fail, hence status 1 where bad
    // usage gives 2.
    const struct
    {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--info", "missing.tly"}, "cannot read missing.tly: there is no such file"},
        {{"--info", "folder.tly"}, "cannot read folder.tly: it is a folder"},
        {{"--info", "junk.tly"}, "cannot read junk.tly: no file format plug-in knows its contents"},
        {{"--info", "cut.tly"}, "cannot read cut.tly: "},
        {{"--convert", "missing.slf", "out.tly"}, "cannot read missing.slf: there is no such file"},
        {{"--convert", "good.tly", "nowhere/out.tly"}, "cannot write nowhere/out.tly: the folder "},
        {{"--convert", "good.tly", "folder.tly"}, "cannot write folder.tly: it is a folder"},
        {{"--render", "junk.tly", "-o", "picture.png"}, "cannot read junk.tly: "},
        {{"--render", "good.tly", "-o", "nowhere/picture.png"},
         "cannot write nowhere/picture.png: the folder "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const BatchResult result = run(c.arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        // Progress may also go to standard error, so the lines are filtered by the prefix
        // "tessaly: ". The count is asserted before errors[0] is read, which keeps the index
        // valid.
        const QStringList lines = result.err.split('\n', Qt::SkipEmptyParts);
        // The reason is the one line that is not progress.
        const QStringList errors = lines.filter(QRegularExpression("^tessaly: "));
        ASSERT_EQ(errors.size(), 1) << result.err.toStdString();
        EXPECT_TRUE(errors[0].startsWith(QStringLiteral("tessaly: ") + c.message))
            << errors[0].toStdString();
        EXPECT_FALSE(result.err.contains(QLatin1String("Usage:")));
        EXPECT_TRUE(result.out.isEmpty());
    }
    // The junk.tly row names this picture as its target. A render whose input cannot be read must
    // not leave an empty picture behind.
    EXPECT_FALSE(QFile::exists(path("picture.png")));
}
