/*
 * Runs PluginManager on temporary directories filled with copies of fixture libraries and checks
 * the menu it builds and what its entries do. A test adds libraries, calls initialize() with the
 * directory, the menu bar and the address of an action pointer, and then looks entries up by a
 * slash-separated path. Triggering an entry runs the plug-in, and Scene, EditHistory and StatusBar
 * show the outcome. These partners are singletons that live as long as the process, so TearDown()
 * destroys them to give the next test a fresh start.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QUndoStack>
#include <memory>
#include <optional>

#include "DebugLines.h"
#include "StatusBar.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginRegistry.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// A reference to the recorder's own list, not a copy: clearing it here discards the recorded
// messages themselves.
QStringList& debugMessages = DebugLines::lines();

// A plug-in directory of copies of fixture libraries, and a menu bar for the menu.
class PluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The logging rule is in force before the manager is fetched, so its debug messages are
        // enabled from the start.
        debugLines.emplace(QStringLiteral("tessaly.plugins.debug=true"));
        manager = PluginManager::getInstance();
    }

    void TearDown() override
    {
        // The manager goes first, because it was given a raw pointer to the bar. The recorder goes
        // last, so that it is still there while the others are destroyed.
        PluginManager::destroyInstance();
        bar.reset();
        EditHistory::destroyInstance();
        RendererManager::destroyInstance();
        Scene::destroyInstance();
        Configuration::destroyInstance();
        StatusBar::destroyInstance();
        debugLines.reset();
    }

    // Copies a fixture library into the directory, or a sub-directory of it, under a name.
    QString add(const char* fixture, const QString& as = QString())
    {
        const QString name = as.isEmpty() ? QString::fromLatin1(fixture) + ".so" : as;
        const QString target = dir.filePath(name);
        // The name may contain a sub-directory, such as "Colour/Paint.so", which has to exist
        // before the copy. QFile::copy() does not overwrite, so a name can be used once per test.
        QDir().mkpath(QFileInfo(target).path());
        EXPECT_TRUE(QFile::copy(QStringLiteral(TESSALY_FIXTURE_DIR "/%1.so").arg(fixture), target));
        return target;
    }

    void initialize(const QString& directory = QString())
    {
        // An empty argument stands for the fixture's own directory. The manager reports the action
        // of its menu through the last pointer.
        manager->initialize(directory.isEmpty() ? dir.path() : directory, bar.get(), &menuAction);
    }

    // The entries of a menu: the text, with "/" after a sub-menu.
    static QStringList entries(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions())
        {
            texts << action->text() + (action->menu() != nullptr ? "/" : "");
        }
        return texts;
    }

    // Follows a path such as "Colour/Paint" through the sub-menus and returns nullptr when a part
    // is not found. Of several entries with the same text the first one wins. A part before the
    // last must name a sub-menu, because the search continues in that menu.
    QAction* entry(const QString& path) const
    {
        const QMenu* menu = manager->getMenu();
        const QStringList parts = path.split('/');
        for (int i = 0; i < parts.size(); ++i)
        {
            QAction* found = nullptr;
            for (QAction* action : menu->actions())
            {
                if (action->text() == parts[i] && found == nullptr)
                {
                    found = action;
                }
            }
            if (found == nullptr || i + 1 == parts.size())
            {
                return found;
            }
            menu = found->menu();
        }
        return nullptr;
    }

    QStringList barTitles() const
    {
        QStringList titles;
        for (const QAction* action : bar->actions())
        {
            titles << action->text();
        }
        return titles;
    }

    // An active object of n surfels, all of one colour.
    static Object* addObject(int n)
    {
        Object* object = new Object("object");
        for (int i = 0; i < n; ++i)
        {
            // This colour differs from the 0xff123456 that the painting plug-in leaves, so a run
            // shows up as a change.
            object->getSurfelCollection()->addSurfel(false)->setDiffuseColor(0xffa0b0c0u);
        }
        Scene::getInstance()->addObject(object, true, false);
        return object;
    }

    static QList<QRgb> colours(Object* object)
    {
        QList<QRgb> result;
        SurfelCollection* collection = object->getSurfelCollection();
        // The position of the walk is kept in the collection, since getNextSurfel() takes no
        // argument. Another walk over the same collection must not be nested in this one.
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            result << s->getDiffuseColor();
        }
        return result;
    }

    QTemporaryDir dir;
    std::unique_ptr<QMenuBar> bar = std::make_unique<QMenuBar>();
    PluginManager* manager = nullptr;
    QAction* menuAction = nullptr;
    // Optional, so that recording starts in SetUp() and ends in TearDown() rather than with the
    // fixture object.
    std::optional<DebugLines> debugLines;
};

} // namespace

TEST_F(PluginManagerTest, TheMenuFollowsTheDirectoryAndSkipsWhatIsNoPlugin)
{
    add("ValidPlugin");
    add("PaintingPlugin", "Colour/Paint.so");
    QDir().mkpath(dir.filePath("Empty"));
    add("PluginWithoutDescription");
    add("NullPlugin");
    QFile garbage(dir.filePath("garbage.so"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a library");
    garbage.close();

    initialize();
    ASSERT_NE(manager->getMenu(), nullptr);
    EXPECT_EQ(barTitles(), QStringList{"&Plugins"});
    EXPECT_EQ(menuAction, bar->actions().first());
    EXPECT_EQ(menuAction->menu(), manager->getMenu());
    // Sub-directories are sub-menus, an empty one too; in name order.
    EXPECT_EQ(entries(manager->getMenu()), (QStringList{"Colour/", "Empty/", "Fixture Plugin"}));
    EXPECT_EQ(entries(entry("Colour")->menu()), QStringList{"Paint"});
    EXPECT_TRUE(entries(entry("Empty")->menu()).isEmpty());
    EXPECT_EQ(entry("Fixture Plugin")->whatsThis(), "<b>Fixture</b> plug-in");
    // Five files were offered and two are plug-ins: ValidPlugin.so and Colour/Paint.so.
    EXPECT_EQ(PluginRegistry::getInstance()->getIds().size(), 2);
    // What is no plug-in is not kept loaded.
    EXPECT_EQ(PluginRegistry::getInstance()->getLoader()->getLoadedPaths().size(), 2);
    for (const char* file : {"garbage.so", "NullPlugin.so", "PluginWithoutDescription.so"})
    {
        EXPECT_TRUE(debugMessages.contains(
            QStringLiteral("PluginDirWalk: applyFileMethod: File %1 is not a valid plugin, "
                           "ignoring it.")
                .arg(file)))
            << file;
    }
}

TEST_F(PluginManagerTest, InitialisingAgainKeepsOneMenuEntry)
{
    add("ValidPlugin");
    bar->addMenu("&File");
    initialize();
    initialize();
    EXPECT_EQ(barTitles(), (QStringList{"&File", "&Plugins"}));
    EXPECT_EQ(entries(manager->getMenu()), QStringList{"Fixture Plugin"});

    // A new directory setting rebuilds the menu in its place.
    QTemporaryDir other;
    QFile::copy(TESSALY_FIXTURE_DIR "/PaintingPlugin.so", other.filePath("Paint.so"));
    // Added behind the plug-in menu on purpose: a rebuilt menu that was merely appended would now
    // come after "&View".
    bar->addMenu("&View");
    // The changed setting alone has to reach the manager; initialize() is not called for this
    // directory.
    Configuration::getInstance()->setPluginDirectory(other.path());
    EXPECT_EQ(barTitles(), (QStringList{"&File", "&Plugins", "&View"}));
    EXPECT_EQ(entries(manager->getMenu()), QStringList{"Paint"});

    // A missing directory leaves the menu empty.
    debugMessages.clear();
    initialize(dir.filePath("missing"));
    EXPECT_TRUE(entries(manager->getMenu()).isEmpty());
    EXPECT_EQ(barTitles(), (QStringList{"&File", "&Plugins", "&View"}));
    EXPECT_TRUE(debugMessages.contains(
        QStringLiteral("PluginManager: initialize: WARNING: plugin directory %1 not found, "
                       "ignoring plugins.")
            .arg(dir.filePath("missing"))));

    // Another menu bar gets a menu of its own.
    QMenuBar second;
    manager->initialize(dir.path(), &second, &menuAction);
    // value(0) yields nullptr for a bar without actions, so a missing menu fails the comparison
    // instead of stopping in the list access.
    EXPECT_EQ(menuAction, second.actions().value(0));
    EXPECT_EQ(entries(manager->getMenu()), QStringList{"Fixture Plugin"});
}

TEST_F(PluginManagerTest, TwoPluginsOfOneNameRunTheirOwnLibrariesWithAFreshObjectEachTime)
{
    // Two copies under different names are two files to the dynamic loader, so each gets its own
    // static counters although the code is the same.
    const QString first = add("ValidPlugin", "A.so");
    const QString second = add("ValidPlugin", "B.so");
    initialize();
    const QList<QAction*> actions = manager->getMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "Fixture Plugin");
    EXPECT_EQ(actions[1]->text(), "Fixture Plugin");
    // The manager's libraries, resolved again by their paths.
    QLibrary a(first);
    QLibrary b(second);
    typedef int (*Count)();
    const Count runsOfA = reinterpret_cast<Count>(a.resolve("fixtureRunCount"));
    const Count runsOfB = reinterpret_cast<Count>(b.resolve("fixtureRunCount"));
    const Count lastObjectOfA = reinterpret_cast<Count>(a.resolve("fixtureRunsOfLastObject"));
    ASSERT_TRUE(runsOfA && runsOfB && lastObjectOfA);
    actions[0]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(runsOfA(), 2);
    EXPECT_EQ(runsOfB(), 0);
    // What an object kept in its members is gone with it.
    EXPECT_EQ(lastObjectOfA(), 1);
    actions[1]->trigger();
    EXPECT_EQ(runsOfB(), 1);
}

TEST_F(PluginManagerTest, ARunIsOneStepNamedByItsEntryAndAFailedRunIsTakenBack)
{
    add("PaintingPlugin", "Paint.so");
    add("ThrowingPlugin", "Throw.so");
    add("ValidPlugin");
    initialize();
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    // Without objects the painting plug-ins cannot run.
    EXPECT_FALSE(entry("Paint")->isEnabled());
    EXPECT_FALSE(entry("Throw")->isEnabled());
    EXPECT_TRUE(entry("Fixture Plugin")->isEnabled());
    Object* object = addObject(5);
    // The enabled state is worked out on request, so it has to be refreshed after the object is
    // added.
    manager->checkPluginAvailability();
    EXPECT_TRUE(entry("Paint")->isEnabled());
    const QList<QRgb> before = colours(object);

    // Changes nothing: no step.
    entry("Fixture Plugin")->trigger();
    EXPECT_EQ(stack->count(), 0);

    // The exception must not leave trigger(). The surfels return to their old colours, recording
    // is closed so that later edits do not join the failed run, and the status message carries
    // both the entry's text and the exception's.
    entry("Throw")->trigger();
    EXPECT_EQ(stack->count(), 0);
    EXPECT_FALSE(EditHistory::getInstance()->isRecording());
    EXPECT_EQ(colours(object), before);
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("Throw"));
    EXPECT_TRUE(StatusBar::getInstance()->getMessage().contains("fixture failure"));

    entry("Paint")->trigger();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Paint");
    const QList<QRgb> painted = colours(object);
    // All five surfels take the painted colour, and undo and redo must switch between exactly
    // these two lists.
    EXPECT_EQ(painted, QList<QRgb>(5, 0xff123456u));
    stack->undo();
    EXPECT_EQ(colours(object), before);
    stack->redo();
    EXPECT_EQ(colours(object), painted);
    // Painting the same colours again changes nothing.
    entry("Paint")->trigger();
    EXPECT_EQ(stack->count(), 1);
}
