// --convert between every pair of the formats of the program's folder, new ones included: what
// the target holds survives, in order; several objects are not silently dropped; a failed write
// keeps the file that was there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <sys/resource.h>

#include "BatchFixture.h"
#include "SceneFileTest.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"

namespace
{

// Adds to BatchTest a comparison of two scenes and a scene file with three objects. The plug-ins
// are already loaded when a test body runs, so the tests can ask the formats themselves what they
// hold.
class BatchConvertTest : public BatchTest
{
protected:
    // The suffixes of the formats that hold one object.
    static QStringList singleObjectSuffixes()
    {
        QStringList suffixes;
        // The caller owns both the list and the plug-in objects in it. The suffixes are copied out
        // first, then the plug-ins are deleted, and then the list.
        const QList<FileFormatPluginInterface*>* formats =
            FileFormatPluginManager::getInstance()->getFileFormatPlugins();
        for (FileFormatPluginInterface* format : *formats)
        {
            if (!format->holdsSeveralObjects())
            {
                suffixes << format->getFileSuffix();
            }
        }
        qDeleteAll(*formats);
        delete formats;
        return suffixes;
    }

    // Compares objects and surfels by position in their lists, so a changed order fails just as a
    // changed value does. The sizes are asserted before the loops so that no index runs past the
    // shorter list.
    static void expectSameObjects(const std::vector<ObjectValues>& actual,
                                  const std::vector<ObjectValues>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t k = 0; k < actual.size(); ++k)
        {
            EXPECT_EQ(actual[k].name, expected[k].name);
            EXPECT_EQ(actual[k].descriptor, expected[k].descriptor);
            ASSERT_EQ(actual[k].surfels.size(), expected[k].surfels.size());
            for (std::size_t i = 0; i < actual[k].surfels.size(); ++i)
            {
                // The first difference says enough.
                ASSERT_EQ(actual[k].surfels[i], expected[k].surfels[i]) << "surfel " << i;
            }
        }
    }

    // The objects have 30, 20 and 10 surfels, so a count alone tells which of them ended up in a
    // converted file. Rock comes last and is the active one, index 2 when the file is read back.
    // The scene is empty afterwards, because writeScene resets it.
    void writeBeach()
    {
        Scene* scene = Scene::getInstance();
        scene->addObject(makeObject("Sand", 30, 1, Surfel1::PROPERTY_DESCRIPTOR), false, false);
        scene->addObject(makeObject("Shell", 20, 3, Surfel1::PROPERTY_DESCRIPTOR), false, false);
        // A scene file makes its last object the active one.
        scene->addObject(makeObject("Rock", 10, 2, Surfel1::PROPERTY_DESCRIPTOR), true, false);
        writeScene(path("beach.tly"));
    }
};

} // namespace

// The expected values come from the same two formats used in this process: read the source, write
// the target, read it again. What a format cannot hold is thus lost on both sides, and the test
// needs no list of what each one keeps. The pairs include a format with itself.
TEST_F(BatchConvertTest, EveryPairOfFormatsKeepsWhatTheTargetHoldsInOrder)
{
    const QStringList suffixes = formatSuffixes();
    // A plug-in that did not load would only shorten the loops and let the test pass, so the known
    // formats are asked for by name.
    for (const char* known : {"tly", "slf", "ply"})
    {
        ASSERT_TRUE(suffixes.contains(QLatin1String(known))) << known;
    }
    // The expected files have the same names as the program's output, so they need a folder of
    // their own.
    ASSERT_TRUE(QDir(work.path()).mkdir("expected"));
    for (const QString& source : suffixes)
    {
        // The last round of the inner loop leaves its converted object in the scene. Without the
        // reset the next source file would hold two objects.
        Scene::getInstance()->reset(false, false);
        Scene::getInstance()->addObject(makeObject("Ball", 200, 5, Surfel1::PROPERTY_DESCRIPTOR),
                                        true, false);
        // The values have to be taken before writeScene, which empties the scene.
        const std::vector<ObjectValues> original = takeSceneValues();
        const QString in = "in." + source;
        writeScene(path(in));
        for (const QString& target : suffixes)
        {
            SCOPED_TRACE((source + " to " + target).toStdString());
            // The name depends on the target alone, so from the second source on the program
            // replaces a file that an earlier round wrote.
            const QString out = "out." + target;
            // What the target's format makes of what the source's format read.
            ASSERT_TRUE(readScene(path(in)));
            writeScene(path("expected/" + out));
            ASSERT_TRUE(readScene(path("expected/" + out)));
            const std::vector<ObjectValues> expected = takeSceneValues();

            const BatchResult result = run({"--convert", in, out});
            ASSERT_EQ(result.status, 0) << result.err.toStdString();
            // The text between the parentheses is left open; only the file name and the counts
            // around it are fixed.
            EXPECT_TRUE(result.out.startsWith("Wrote " + out + " ("));
            EXPECT_TRUE(result.out.endsWith("): 1 object, 200 surfels\n"))
                << result.out.toStdString();
            ASSERT_TRUE(readScene(path(out)));
            const std::vector<ObjectValues> converted = takeSceneValues();
            expectSameObjects(converted, expected);
            // Every format keeps positions exactly, in the order they were.
            for (std::size_t i = 0; i < original[0].surfels.size(); ++i)
            {
                // Both sides of the comparison above go through the same plug-ins, so a format
                // that moved or reordered surfels would go unnoticed there. The values taken
                // before the first write reveal it.
                ASSERT_EQ(converted[0].surfels[i].position, original[0].surfels[i].position);
            }
        }
    }
}

TEST_F(BatchConvertTest, SeveralObjectsGoIntoAOneObjectFormatOnlyWhenAsked)
{
    writeBeach();
    ASSERT_TRUE(readScene(path("beach.tly")));
    // The reference is read back from the file instead of taken from the built objects, so it
    // contains just what a .tly file holds.
    const std::vector<ObjectValues> beach = takeSceneValues();
    const QStringList single = singleObjectSuffixes();
    // With no such format the loop would check nothing and still pass.
    ASSERT_FALSE(single.isEmpty());
    for (const QString& suffix : single)
    {
        SCOPED_TRACE(suffix.toStdString());
        const QString out = "rock." + suffix;
        // The status is 1 and not 2, since the arguments do not show how many objects beach.tly
        // holds; that is known only once it is read.
        const BatchResult refused = run({"--convert", "beach.tly", out});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.err.contains("tessaly: cannot write " + out + ": a ." + suffix +
                                         " file holds one object and beach.tly holds 3; give "
                                         "--active-only to write the active object \"Rock\"\n"))
            << refused.err.toStdString();
        // This has to come before the next run, which writes a file of the same name.
        EXPECT_FALSE(QFile::exists(path(out)));

        const BatchResult written = run({"--convert", "beach.tly", out, "--active-only"});
        ASSERT_EQ(written.status, 0) << written.err.toStdString();
        EXPECT_TRUE(written.out.endsWith(": 1 object, 10 surfels\n"));
        ASSERT_TRUE(readScene(path(out)));
        const std::vector<ObjectValues> rock = takeSceneValues();
        ASSERT_EQ(rock.size(), 1u);
        ASSERT_EQ(rock[0].surfels.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i)
        {
            // Only positions are compared, because the formats differ in what else they keep.
            // beach[2] is Rock.
            EXPECT_EQ(rock[0].surfels[i].position, beach[2].surfels[i].position);
        }
    }

    // A scene file takes them all, or the active one alone when asked.
    ASSERT_EQ(run({"--convert", "beach.tly", "all.tly"}).status, 0);
    ASSERT_TRUE(readScene(path("all.tly")));
    expectSameObjects(takeSceneValues(), beach);
    ASSERT_EQ(run({"--convert", "beach.tly", "one.tly", "--active-only"}).status, 0);
    ASSERT_TRUE(readScene(path("one.tly")));
    const std::vector<ObjectValues> one = takeSceneValues();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].name, "Rock");
}

TEST_F(BatchConvertTest, AFailedWriteKeepsTheFileThatWasThere)
{
    // With 3000 surfels a format would have to spend less than 1.4 bytes on each to stay within
    // the 4096 bytes allowed below, so the write is sure to hit the limit.
    Scene::getInstance()->addObject(makeObject("Ball", 3000, 7, Surfel1::PROPERTY_DESCRIPTOR), true,
                                    false);
    writeScene(path("ball.tly"));
    for (const QString& suffix : formatSuffixes())
    {
        SCOPED_TRACE(suffix.toStdString());
        const QString out = "kept." + suffix;
        writeBytes(path(out), "the file that was there");
        // A full disk for the program alone: no file grows beyond 4 KB.
        const BatchResult result = run({"--convert", "ball.tly", out},
                                       []
                                       {
                                           // This runs in the child before the program starts, so
                                           // the limit binds the program and not the test. The
                                           // second number is the hard limit, which keeps the
                                           // program from simply raising the first again.
                                           rlimit limit{4096, 4096};
                                           setrlimit(RLIMIT_FSIZE, &limit);
                                           // By default this signal ends a process that writes
                                           // beyond the limit. An ignored signal stays ignored
                                           // when the program is started, so the write returns an
                                           // error instead, which the program can report with
                                           // status 1.
                                           std::signal(SIGXFSZ, SIG_IGN);
                                       });
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains("tessaly: cannot write " + out + ": "))
            << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_EQ(readBytes(path(out)), QByteArray("the file that was there"));
    }
    // No half-written file is left behind.
    QStringList left = QDir(work.path()).entryList(QDir::Files);
    left.removeAll("ball.tly");
    // Once the input is taken out, exactly one kept file per suffix may remain: three for tly, slf
    // and ply. A temporary file left by a failed write would raise the count.
    EXPECT_EQ(left.size(), formatSuffixes().size()) << left.join(' ').toStdString();
}

// Input and target are the same path here. Emptying the target before the input has been read
// would lose all three objects.
TEST_F(BatchConvertTest, AFileConvertedOntoItselfStaysWhole)
{
    writeBeach();
    ASSERT_TRUE(readScene(path("beach.tly")));
    const std::vector<ObjectValues> beach = takeSceneValues();
    ASSERT_EQ(run({"--convert", "beach.tly", "beach.tly"}).status, 0);
    ASSERT_TRUE(readScene(path("beach.tly")));
    expectSameObjects(takeSceneValues(), beach);
}

TEST_F(BatchConvertTest, AMeshIsSampledIntoTheSurfelsAskedForOrTheUserIsTold)
{
    // A single triangle with no surfels of its own, so whatever count the program reports comes
    // from sampling the surface.
    writeBytes(path("triangle.obj"), "v 0 0 0\nv 10 0 0\nv 0 10 0\nf 1 2 3\n");
    const BatchResult result =
        run({"--convert", "triangle.obj", "triangle.slf", "--samples", "2000"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // A format that cannot take the count says so; it is never dropped silently.
    if (!result.out.endsWith(": 1 object, 2000 surfels\n"))
    {
        EXPECT_TRUE(result.err.contains("takes no sample count; --samples is ignored\n"))
            << result.out.toStdString() << result.err.toStdString();
    }
}
