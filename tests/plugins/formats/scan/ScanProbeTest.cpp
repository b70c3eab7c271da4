// Files as other tools write them, opened as File > Open does with "All supported files":
// the program's format plug-ins probe the file's start, size and name.
#include <gtest/gtest.h>

#include "SceneFileTest.h"

#include <QFile>
#include <cmath>

#include "ScanFiles.h"
#include "ScanOptions.h"
#include "StatusBar.h"
#include "model/Object.h"
#include "model/SurfelCollection.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "services/Configuration.h"

namespace
{

class ScanProbeTest : public SceneFileTest
{
protected:
    void SetUp() override
    {
        SceneFileTest::SetUp();
        ASSERT_TRUE(manager->initialize(QStringLiteral(TESSALY_FORMAT_DIR)));
    }
    void TearDown() override
    {
        FileFormatPluginManager::destroyInstance();
        Configuration::destroyInstance();
        SceneFileTest::TearDown();
    }

    // The format that File > Open would choose for the file, or null.
    FileFormatPluginInterface* probe(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
        {
            return nullptr;
        }
        return manager->probe(in.read(FileFormatPluginInterface::probeWindow), in.size(), file);
    }

    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
};

QByteArray commentLines(const char* marker)
{
    QByteArray text;
    for (int i = 0; i < 40; ++i)
    {
        text += QByteArray(marker) + " exported by a scanner's software, header line " +
                QByteArray::number(i + 1) + " of 40\n";
    }
    return text;
}

TEST_F(ScanProbeTest, FilesOtherToolsWriteOpen)
{
    // Open3D writes binary STL with a header of its own, not "solid".
    const QString stl = path("open3d.stl");
    writeBytes(stl, ScanFiles::open3dStl());
    ASSERT_FALSE(readBytes(stl).startsWith("solid"));

    writeBytes(path("commented.obj"), commentLines("#") + ScanFiles::cubeObj());
    QByteArray points;
    for (int i = 0; i < 30; ++i)
    {
        points += QByteArray::number(10 + i % 6) + ' ' + QByteArray::number(-4 + i / 6) + " 2.5\n";
    }
    writeBytes(path("commented.xyz"), commentLines("#") + points);
    writeBytes(path("slashes.xyz"), commentLines("//") + points);
    writeBytes(path("one bad line.xyz"), points + "12.5 n/a 2.5\n" + points.left(40));
    writeBytes(path("three.xyz"), "0.25 0.5 1\n0.75 0.5 1\n0.5 0.9 1\n");

    const struct
    {
        const char* name;
        unsigned int surfels;
        const char* report;
    } files[] = {
        // The plug-in samples meshes as densely as it does by default.
        {"open3d.stl", ScanOptions::defaultMeshSurfels, ""},
        {"commented.obj", ScanOptions::defaultMeshSurfels, ""},
        {"commented.xyz", 30, ""},
        {"slashes.xyz", 30, ""},
        {"one bad line.xyz", 30, "skipped 1 line that is not a point; merged 4 duplicate points"},
        {"three.xyz", 3, ""},
    };
    for (const auto& f : files)
    {
        const QString file = path(f.name);
        FileFormatPluginInterface* plugin = probe(file);
        ASSERT_NE(plugin, nullptr) << f.name;
        ASSERT_TRUE(plugin->readFromFile(file, false))
            << f.name << ": " << StatusBar::getInstance()->getMessage().toStdString();
        ASSERT_NE(scene->getActiveObject(), nullptr);
        SurfelCollection* surfels = scene->getActiveObject()->getSurfelCollection();
        EXPECT_EQ(surfels->getNofSurfels(), f.surfels) << f.name;
        EXPECT_EQ(plugin->getReadReport(), QLatin1String(f.report)) << f.name;
        for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
             s = surfels->getNextSurfel())
        {
            ASSERT_GT(s->getRadius(), 0.0f) << f.name;
        }
    }
    // Three points do not fill the view: they show as dots of a tenth of their bounding box.
    EXPECT_FLOAT_EQ(scene->getActiveObject()->getSurfelCollection()->getFirstSurfel()->getRadius(),
                    0.1f * std::sqrt(0.5f * 0.5f + 0.4f * 0.4f));
}

// A file whose window of bytes holds only comments is read as its suffix says; without a
// suffix no format claims it.
TEST_F(ScanProbeTest, TheSuffixDecidesWhereTheStartIsOnlyComments)
{
    QByteArray comments;
    while (comments.size() < FileFormatPluginInterface::probeWindow)
    {
        comments += commentLines("#");
    }
    writeBytes(path("long.obj"), comments + ScanFiles::cubeObj());
    writeBytes(path("long"), comments + ScanFiles::cubeObj());
    FileFormatPluginInterface* plugin = probe(path("long.obj"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getFileSuffix(), QStringLiteral("ply"));
    EXPECT_EQ(probe(path("long")), nullptr);
}

} // namespace
