/*
 * Runs the file format plugin manager against real shared libraries, copied into a temporary
 * directory that stands for the program's plugin directory. A typical test fills the directory,
 * calls initialize() on it, and then looks formats up by filter or probes them with the first
 * bytes of a file. The libraries export a count of their live format objects, which the tests use
 * to check who owns an object and when it is deleted. Manager, registry and configuration are
 * process-wide singletons, so the fixture destroys the manager and the configuration after each
 * test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <cstring>
#include <optional>

#include "DebugLines.h"
#include "SplashScreen.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/FileFormatPluginRegistry.h"
#include "services/Configuration.h"

namespace
{

// The filter text is the exact lookup key and also sets the order of the formats: "Another" sorts
// before "Fixture", whichever library is loaded first.
const QString fixtureFilter = QStringLiteral("Fixture Format (*.fix)");
const QString otherFilter = QStringLiteral("Another Format (*.oth)");

// A reference to the list itself, so messages captured later are visible here without asking for
// the list again.
QStringList& debugMessages = DebugLines::lines();

// A directory of copies of fixture libraries, as the program would find them.
class FormatDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, so the body never runs with
        // a null manager. TearDown() still runs.
        ASSERT_TRUE(dir.isValid());
        // The skipped files are reported as debug lines of their category.
        debugLines.emplace(QStringLiteral("tessaly.plugins.debug=true"));
        manager = FileFormatPluginManager::getInstance();
    }

    void TearDown() override
    {
        // Some tests have already destroyed the manager by this point, so destroyInstance() must
        // cope with there being no instance. The message capture ends last and thus still covers
        // both destructions.
        FileFormatPluginManager::destroyInstance();
        Configuration::destroyInstance();
        debugLines.reset();
    }

    // Copies a fixture library into the directory and returns the path of the copy, which live()
    // and QLibrary take. With no second argument add("FormatFirst") makes FormatFirst.so.
    // QFile::copy() does not overwrite, so adding the same name twice fails the test. The check is
    // an EXPECT because ASSERT macros need a function returning void.
    QString add(const char* fixture, const QString& as = QString())
    {
        const QString name = as.isEmpty() ? QString::fromLatin1(fixture) + ".so" : as;
        const QString target = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_FIXTURE_DIR "/%1.so").arg(fixture), target));
        return target;
    }

    void addGarbage(const QString& name)
    {
        // The file is closed when this object goes out of scope, so the text is on disk before a
        // test calls initialize().
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no library");
    }

    // Live fixture format objects made by the library at path.
    static int live(const QString& path)
    {
        // resolve() loads the library if it is not loaded yet, and the destructor of QLibrary does
        // not unload it. A test that checks for unloading must therefore not let this call be what
        // loads the library.
        QLibrary library(path);
        auto count = reinterpret_cast<int (*)()>(library.resolve("getLiveFixtureFormats"));
        // A missing symbol gives -1, so that it cannot pass for a library with no live objects.
        return count == nullptr ? -1 : count();
    }

    // Builds a 64 byte file start: the magic without its terminator, then zeros. "FIX2" gives four
    // letters and 60 zero bytes. The magic must not be longer than 64 characters.
    static QByteArray header(const char* magic)
    {
        QByteArray bytes(64, '\0');
        std::memcpy(bytes.data(), magic, std::strlen(magic));
        return bytes;
    }

    QTemporaryDir dir;
    FileFormatPluginManager* manager = nullptr;
    // Optional so that the capture starts in SetUp() and ends at a chosen point of TearDown().
    std::optional<DebugLines> debugLines;
};

} // namespace

TEST_F(FormatDirectory, RegistersEveryFormatUnderItsFilterAndSkipsOtherFiles)
{
    add("FormatFirst");
    add("FormatOther");
    // A loadable library of another kind and a file that is no library at all are skipped with the
    // same message, and neither makes initialize() fail.
    add("ValidTool");
    addGarbage("Garbage.so");
    ASSERT_TRUE(manager->initialize(dir.path()));
    EXPECT_EQ(FileFormatPluginRegistry::getInstance()->getFilters(),
              QStringList({otherFilter, fixtureFilter}));
    EXPECT_TRUE(
        debugMessages.contains("FileFormatPluginDirWalk: applyFileMethod: File ValidTool.so "
                               "is not a valid file format plugin, ignoring it."));
    EXPECT_TRUE(debugMessages.contains("FileFormatPluginDirWalk: applyFileMethod: File Garbage.so "
                                       "is not a valid file format plugin, ignoring it."));
    // The splash screen shows the latest text, and which format registers last depends on the
    // order of the directory, so either filter is accepted.
    const QString splash = SplashScreen::getInstance()->getText();
    EXPECT_TRUE(splash == "File format plugin " + fixtureFilter + " registered" ||
                splash == "File format plugin " + otherFilter + " registered")
        << splash.toStdString();
}

TEST_F(FormatDirectory, TheFormatMetLaterInTheWalkTakesTheFilter)
{
    const QString first = add("FormatFirst");
    const QString second = add("FormatSecond");
    ASSERT_TRUE(manager->initialize(dir.path()));
    // The walk visits the files in the directory's own order.
    const QStringList order =
        QDir(dir.path()).entryList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    // Both libraries claim the same filter, so the last one in the unsorted listing is expected to
    // hold it.
    const QString later = order.last() == "FormatFirst.so" ? "first" : "second";
    FileFormatPluginInterface* plugin = manager->getFileFormatPlugin(fixtureFilter);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getFileSuffix(), later);
    EXPECT_EQ(FileFormatPluginRegistry::getInstance()->getFilters(), QStringList({fixtureFilter}));

    // Both libraries stay loaded until the registry is cleared, and both go then.
    EXPECT_TRUE(QLibrary(first).isLoaded());
    EXPECT_TRUE(QLibrary(second).isLoaded());
    FileFormatPluginManager::destroyInstance();
    // A new QLibrary for the same path reports whether that library is loaded in the process, not
    // whether this object loaded it.
    EXPECT_FALSE(QLibrary(first).isLoaded());
    EXPECT_FALSE(QLibrary(second).isLoaded());
}

TEST_F(FormatDirectory, LooksFiltersUpExactlyAndDeletesTheObjectItHandedOutBefore)
{
    const QString path = add("FormatFirst");
    ASSERT_TRUE(manager->initialize(dir.path()));
    // The misses differ from the registered filter in case, in the missing pattern, by a trailing
    // space, or by being null.
    const struct
    {
        QString filter;
        bool found;
    } cases[] = {{fixtureFilter, true},
                 {"fixture format (*.fix)", false},
                 {"Fixture Format", false},
                 {fixtureFilter + " ", false},
                 {QString(), false}};
    for (const auto& c : cases)
    {
        // Puts one live object in place before each lookup. A hit then replaces it, leaving one,
        // and a miss still deletes it, leaving none.
        ASSERT_NE(manager->getFileFormatPlugin(fixtureFilter), nullptr);
        FileFormatPluginInterface* plugin = manager->getFileFormatPlugin(c.filter);
        EXPECT_EQ(plugin != nullptr, c.found) << c.filter.toStdString();
        EXPECT_EQ(live(path), c.found ? 1 : 0) << c.filter.toStdString();
    }
}

TEST_F(FormatDirectory, MadeObjectsBelongToTheCallerAndOutliveTheManagersOwn)
{
    const QString path = add("FormatFirst");
    ASSERT_TRUE(manager->initialize(dir.path()));
    EXPECT_EQ(manager->createFileFormatPlugin(fixtureFilter + " "), nullptr);
    std::unique_ptr<FileFormatPluginInterface> own = manager->createFileFormatPlugin(fixtureFilter);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getFileFilter(), fixtureFilter);
    // Lookups and probes replace the manager's object only.
    ASSERT_NE(manager->getFileFormatPlugin(fixtureFilter), own.get());
    EXPECT_EQ(manager->probe(header("none").constData()), nullptr);
    // The failed probe has deleted the manager's object, so the one left is the caller's.
    EXPECT_EQ(live(path), 1);
    EXPECT_EQ(own->getFileSuffix(), "first");
    // The object's code lies in the library, so it has to go before TearDown() destroys the
    // manager and the library is unloaded.
    own.reset();
    EXPECT_EQ(live(path), 0);
}

TEST_F(FormatDirectory, ProbesTheFormatsInFilterOrder)
{
    const QString first = add("FormatFirst");
    const QString second = add("FormatSecond");
    const QString other = add("FormatOther");
    ASSERT_TRUE(manager->initialize(dir.path()));
    // Which of the two libraries won the shared filter depends on the directory order, so the test
    // asks instead of assuming. If the second one won, no registered format reads FIX1 and the
    // probe is expected to fail.
    const QString fixtureSuffix = manager->getFileFormatPlugin(fixtureFilter)->getFileSuffix();
    const struct
    {
        const char* magic;
        QString suffix; // empty: no format recognises the header
    } cases[] = {
        // Both "Another Format" and a "Fixture Format" read FIX2; "Another" comes first.
        {"FIX2", "oth"},
        {"FIX1", fixtureSuffix == "first" ? "first" : QString()},
        {"XXXX", QString()},
    };
    for (const auto& c : cases)
    {
        // Leaves an object from an earlier lookup, so a failed probe must delete it to reach a
        // count of zero.
        ASSERT_NE(manager->getFileFormatPlugin(otherFilter), nullptr);
        const QByteArray bytes = header(c.magic);
        FileFormatPluginInterface* plugin = manager->probe(bytes.constData());
        EXPECT_EQ(plugin == nullptr ? QString() : plugin->getFileSuffix(), c.suffix) << c.magic;
        // Only the format handed out is still alive; a failed probe leaves none.
        EXPECT_EQ(live(first) + live(second) + live(other), plugin == nullptr ? 0 : 1) << c.magic;
    }
}

// A file is probed by a window of its start, its size and its name: of the formats that read
// it, the first whose filter names the suffix, else the first in filter order.
TEST_F(FormatDirectory, ProbesAFileByItsStartAndTheSuffixDecides)
{
    // FormatFirst is left out, so the fixture filter belongs to FormatSecond in any directory
    // order.
    const QString second = add("FormatSecond");
    const QString other = add("FormatOther");
    ASSERT_TRUE(manager->initialize(dir.path()));
    const QByteArray start = QByteArray("FIX2") + QByteArray(100000, 'x');
    // Both formats read this start, so the name decides. The suffix is compared without regard to
    // case. No suffix, or one that neither filter names, falls back to the first filter, and a dot
    // in a directory name does not count: "dir.fix/data" gives "oth".
    const struct
    {
        const char* name;
        QString suffix;
    } cases[] = {
        {"data.fix", "second"}, {"data.FIX", "second"}, {"data.oth", "oth"},
        {"data", "oth"},        {"data.txt", "oth"},    {"dir.fix/data", "oth"},
    };
    for (const auto& c : cases)
    {
        FileFormatPluginInterface* plugin =
            manager->probe(start, start.size(), QString::fromLatin1(c.name));
        ASSERT_NE(plugin, nullptr) << c.name;
        EXPECT_EQ(plugin->getFileSuffix(), c.suffix) << c.name;
        EXPECT_EQ(live(second) + live(other), 1) << c.name;
    }
    // A file shorter than the header is seen with zeros behind its end.
    EXPECT_EQ(manager->probe(QByteArray("FIX"), 3, QStringLiteral("data.fix")), nullptr);
    EXPECT_EQ(live(second) + live(other), 0);
    // Four bytes are enough once the magic is complete, though the file is still far shorter than
    // the header.
    EXPECT_NE(manager->probe(QByteArray("FIX2"), 4, QStringLiteral("data.fix")), nullptr);
}

TEST(FileFormatPlugins, FiltersNameTheirSuffixes)
{
    EXPECT_EQ(FileFormatPluginManager::getFilterSuffixes("Scans and Meshes (*.ply *.pcd *.3ds)"),
              QStringList({"ply", "pcd", "3ds"}));
    EXPECT_EQ(FileFormatPluginManager::getFilterSuffixes("Tessaly Scene (*.tly)"),
              QStringList({"tly"}));
    // A catch-all pattern names no suffix, so the list is empty rather than holding "*".
    EXPECT_TRUE(FileFormatPluginManager::getFilterSuffixes("All supported files (*.*)").isEmpty());
}

TEST_F(FormatDirectory, HandsOutOneNewObjectPerFormatInFilterOrder)
{
    const QString first = add("FormatFirst");
    const QString other = add("FormatOther");
    ASSERT_TRUE(manager->initialize(dir.path()));
    const QList<FileFormatPluginInterface*>* plugins = manager->getFileFormatPlugins();
    ASSERT_EQ(plugins->size(), 2);
    EXPECT_EQ(plugins->at(0)->getFileFilter(), otherFilter);
    EXPECT_EQ(plugins->at(1)->getFileFilter(), fixtureFilter);
    EXPECT_EQ(live(first) + live(other), 2);
    // The caller owns both the objects and the list. Deleting the list alone would leave the
    // objects alive, and they must go while their libraries are still loaded.
    qDeleteAll(*plugins);
    delete plugins;
    EXPECT_EQ(live(first) + live(other), 0);
}

TEST_F(FormatDirectory, AnEmptyRegistryGivesAnEmptyListAndNoObjects)
{
    // The directory exists but holds no format: the result is false, yet no warning is written.
    // The list below is still a real object that the caller deletes.
    EXPECT_FALSE(manager->initialize(dir.path()));
    EXPECT_TRUE(debugMessages.isEmpty());
    const QList<FileFormatPluginInterface*>* plugins = manager->getFileFormatPlugins();
    ASSERT_NE(plugins, nullptr);
    EXPECT_TRUE(plugins->isEmpty());
    delete plugins;
    const QByteArray bytes = header("FIX1");
    EXPECT_EQ(manager->probe(bytes.constData()), nullptr);
    EXPECT_EQ(manager->getFileFormatPlugin(fixtureFilter), nullptr);
}

TEST_F(FormatDirectory, AMissingDirectoryWarnsAndUnloadsTheFormatsBefore)
{
    const QString path = add("FormatFirst");
    ASSERT_TRUE(manager->initialize(dir.path()));
    ASSERT_NE(manager->getFileFormatPlugin(fixtureFilter), nullptr);
    const QString missing = dir.filePath("missing");

    // The manager follows the configured directory.
    Configuration::getInstance()->setFileFormatPluginDirectory(missing);
    EXPECT_TRUE(debugMessages.contains("FileFormatPluginManager: initialize: WARNING: file format "
                                       "plugin directory " +
                                       missing + " not found, ignoring file format plugins."));
    EXPECT_TRUE(FileFormatPluginRegistry::getInstance()->isEmpty());
    EXPECT_FALSE(QLibrary(path).isLoaded());
    EXPECT_EQ(manager->getFileFormatPlugin(fixtureFilter), nullptr);
    EXPECT_FALSE(manager->initialize(missing));

    Configuration::getInstance()->setFileFormatPluginDirectory(dir.path());
    EXPECT_NE(manager->getFileFormatPlugin(fixtureFilter), nullptr);
}

TEST_F(FormatDirectory, DestroyingTheManagerDeletesItsObjectBeforeUnloading)
{
    const QString path = add("FormatFirst");
    ASSERT_TRUE(manager->initialize(dir.path()));
    ASSERT_NE(manager->getFileFormatPlugin(fixtureFilter), nullptr);
    // Keep the library mapped to be able to ask it afterwards.
    QLibrary keep(path);
    // This load counts separately from the manager's, so the library stays mapped when the manager
    // lets go of it. After keep.unload() it must be gone, which shows that the manager released
    // its own hold.
    ASSERT_TRUE(keep.load());
    FileFormatPluginManager::destroyInstance();
    EXPECT_EQ(live(path), 0);
    keep.unload();
    EXPECT_FALSE(QLibrary(path).isLoaded());
}

TEST(FileFormatPlugins, TheBuildTreeHoldsTheSceneSurfelListPnxScanAndXyzFormats)
{
    FileFormatPluginManager* manager = FileFormatPluginManager::getInstance();
    ASSERT_TRUE(manager->initialize(QStringLiteral(TESSALY_FORMAT_DIR)));
    // The scan format comes first and must leave the program's own files to their formats.
    EXPECT_EQ(FileFormatPluginRegistry::getInstance()->getFilters(),
              QStringList({"Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl *.gltf *.glb "
                           "*.fbx *.dae *.3ds *.dxf)",
                           "Surfel File Format (*.pnx)", "Surfel List File (*.slf)",
                           "Tessaly Scene (*.tly)", "XYZ Points (*.xyz)"}));
    QByteArray scene(64, '\0');
    // Copies the 13 letters and the terminating zero.
    std::memcpy(scene.data(), "Tessaly Scene", 14);
    FileFormatPluginInterface* plugin = manager->probe(scene.constData());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getFileSuffix(), "tly");
    QByteArray list(64, '\0');
    std::memcpy(list.data(), "SLF", 3);
    // Each probe replaces the manager's object, so the pointer from the previous probe must not be
    // used after this call.
    plugin = manager->probe(list.constData());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getFileSuffix(), "slf");
    QByteArray pnx(64, '\0');
    std::memcpy(pnx.data(), "GFLF", 4);
    plugin = manager->probe(pnx.constData());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getFileSuffix(), "pnx");
    // This test does not use the fixture, so it has to destroy the singletons itself, or later
    // tests would start with these formats registered.
    FileFormatPluginManager::destroyInstance();
    Configuration::destroyInstance();
}
