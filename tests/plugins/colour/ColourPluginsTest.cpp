/*
 * Runs the greyscale and Predator plug-ins on small objects whose surfel colours are known, then
 * reads the colours back from the surfels. Most runs go through the menu that PluginManager fills,
 * which also covers naming, enabling and undo; one test loads the modules itself and calls execute
 * directly to count signals and progress steps. The tool's active selection and the scene's active
 * object decide what a run recolours, so tests set both before triggering. Both live in
 * singletons, which the fixture sets up and takes down around each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLibrary>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QUndoStack>
#include <memory>

#include "RenderedScene.h"
#include "StatusBar.h"
#include "model/EditTransaction.h"
#include "plugins/PluginEntryPoints.h"
#include "plugins/PluginInterface.h"
#include "plugins/PluginManager.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

typedef SurfelInterface S;

// The two colour plug-ins of the build, on the real renderer, with a selection tool.
class ColourPluginsTest : public RenderedScene
{
protected:
    // The base class comes first, and the selection tool is registered before the plug-ins are
    // loaded. The menu bar handed to the manager is a member, so it outlives the manager that
    // TearDown destroys.
    void SetUp() override
    {
        RenderedScene::SetUp();
        tool = std::make_unique<SelectionTool>();
        CoreTools::getInstance()->setSelectionTool(tool.get());
        PluginManager::getInstance()->initialize(TESSALY_PLUGIN_DIR, &bar, nullptr);
    }
    void TearDown() override
    {
        // Goes in the reverse order of SetUp: the plug-ins leave first, and CoreTools, which was
        // given a bare pointer to the tool, is gone before the tool is freed.
        PluginManager::destroyInstance();
        CoreTools::destroyInstance();
        tool.reset();
        RenderedScene::TearDown();
        StatusBar::destroyInstance();
    }

    // Searches two levels, the folder "Colour" and then its entries, by exact text. Actions
    // without a submenu are skipped before their menu is used. A missing entry adds a test failure
    // and gives null.
    QAction* entry(const QString& name) const
    {
        const QMenu* menu = PluginManager::getInstance()->getMenu();
        for (const QAction* folder : menu->actions())
        {
            if (folder->menu() != nullptr && folder->text() == "Colour")
            {
                for (QAction* action : folder->menu()->actions())
                {
                    if (action->text() == name)
                    {
                        return action;
                    }
                }
            }
        }
        ADD_FAILURE() << name.toStdString();
        return nullptr;
    }

    // An object of one surfel per colour, active.
    Object* addColours(const QList<QRgb>& colours)
    {
        Object* object = new Object("colours");
        for (int i = 0; i < colours.size(); ++i)
        {
            object->getSurfelCollection()->addSurfel(false)->setDiffuseColor(colours[i]);
        }
        Scene::getInstance()->addObject(object, true, true);
        // As the window does when objects come.
        PluginManager::getInstance()->checkPluginAvailability();
        return object;
    }

    // Gives the colours in the collection's order, which the tests take to be the order in which
    // addColours put them in: index i belongs to colours[i].
    static QList<QRgb> coloursOf(Object* object)
    {
        QList<QRgb> result;
        SurfelCollection* collection = object->getSurfelCollection();
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            result << s->getDiffuseColor();
        }
        return result;
    }

    // Walks with the collection's own cursor, so it must not be called inside another walk over
    // the same object. The pointers stay the collection's.
    static QVector<S*> surfelsOf(Object* object)
    {
        QVector<S*> result;
        SurfelCollection* collection = object->getSurfelCollection();
        for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            result << s;
        }
        return result;
    }

    QMenuBar bar;
    std::unique_ptr<SelectionTool> tool;
};

// A plug-in object straight from the module, as the manager makes them.
std::unique_ptr<PluginInterface> create(const char* module)
{
    // The QLibrary may go out of scope here: its destructor does not unload the module, so the
    // code behind the returned object stays loaded. If the symbol does not resolve, the result is
    // null, which the test checks before its first run.
    QLibrary library(QString::fromUtf8(module));
    const CreatePluginFunction make =
        reinterpret_cast<CreatePluginFunction>(library.resolve("createPlugin"));
    return std::unique_ptr<PluginInterface>(make != nullptr ? make() : nullptr);
}

} // namespace

TEST_F(ColourPluginsTest, BothAreListedUnderColourAndNeedAnObject)
{
    const QMenu* menu = PluginManager::getInstance()->getMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Colour");
    QAction* grey = entry("Greyscale");
    QAction* heat = entry("Predator");
    ASSERT_TRUE(grey && heat);
    EXPECT_EQ(grey->whatsThis(), "Converts the color of the selection or the whole <em>active</em> "
                                 "object to greyscale.");
    EXPECT_EQ(heat->whatsThis(), "Converts the color of the selection or the whole <em>active</em> "
                                 "object to a heat map, like in the movie Predator.");
    // The scene is empty.
    EXPECT_FALSE(grey->isEnabled());
    EXPECT_FALSE(heat->isEnabled());
    addColours({0xff000000u});
    EXPECT_TRUE(grey->isEnabled());
    EXPECT_TRUE(heat->isEnabled());
}

TEST_F(ColourPluginsTest, ColourRules)
{
    // The old alpha is no matter; the new one is always opaque.
    const QList<QRgb> input = {0xff000000u, 0xffffffffu, 0x00ffffffu, 0xffff0000u,
                               0xff00ff00u, 0xff0000ffu, 0x80808080u};
    Object* object = addColours(input);
    // The expected greys match the weights 0.2126, 0.7152 and 0.0722: pure red gives 54 (0x36),
    // green 182 (0xb6) and blue 18 (0x12) of 255. An input that is grey already keeps its value.
    entry("Greyscale")->trigger();
    EXPECT_EQ(coloursOf(object), (QList<QRgb>{0xff000000u, 0xffffffffu, 0xffffffffu, 0xff363636u,
                                              0xffb6b6b6u, 0xff121212u, 0xff808080u}));

    // The second object becomes the active one, so Predator starts from the same input and not
    // from the greys of the first run. Its hue follows from the grey value as grey / 255 * 360:
    // grey 128 gives about 181 degrees, green's 182 about 257.
    Object* heat = addColours(input);
    entry("Predator")->trigger();
    const QList<QRgb> heated = coloursOf(heat);
    // Black is hue 0 and white hue 360: both pure red.
    EXPECT_EQ(heated[0], 0xffff0000u);
    EXPECT_EQ(heated[1], 0xffff0000u);
    EXPECT_EQ(heated[2], 0xffff0000u);
    // Mid grey is half way round, cyan; pure green a little past blue.
    EXPECT_EQ(qRed(heated[6]), 0);
    EXPECT_EQ(qBlue(heated[6]), 255);
    EXPECT_GT(qGreen(heated[6]), 240);
    EXPECT_EQ(qBlue(heated[4]), 255);
    EXPECT_EQ(qGreen(heated[4]), 0);
    for (QRgb colour : heated)
    {
        EXPECT_EQ(qAlpha(colour), 255);
    }
}

// The active selection is recoloured, whichever of the three it is; without one, the whole
// active object.
TEST_F(ColourPluginsTest, TheActiveSelectionOrElseTheWholeObjectIsRecoloured)
{
    Object* object = addColours(QList<QRgb>(6, 0xffff0000u));
    const QVector<S*> surfels = surfelsOf(object);
    {
        EditTransaction transaction("Selection");
        transaction.setFlags(surfels[0], S::SELECTION_1 | S::SELECTED);
        transaction.setFlags(surfels[1], S::SELECTION_1 | S::SELECTED);
        transaction.setFlags(surfels[2], S::SELECTION_2 | S::SELECTED);
    }
    // The index counts from 0, so 1 means SELECTION_2, which holds surfel 2 alone. Surfels 0 and 1
    // are selected too, but in another selection, and must stay red.
    tool->setActiveSelection(1);
    ASSERT_TRUE(tool->hasSelection());
    entry("Greyscale")->trigger();
    const QRgb red = 0xffff0000u;
    const QRgb grey = 0xff363636u;
    EXPECT_EQ(coloursOf(object), (QList<QRgb>{red, red, grey, red, red, red}));
    // The third selection is empty: everything.
    tool->setActiveSelection(2);
    ASSERT_FALSE(tool->hasSelection());
    // Red and its grey share the value 54, so surfel 2 gets the same hue as the others, about 76
    // degrees, which is neither of the two old colours.
    entry("Predator")->trigger();
    for (QRgb colour : coloursOf(object))
    {
        EXPECT_NE(colour, red);
        EXPECT_NE(colour, grey);
    }
}

TEST_F(ColourPluginsTest, OneSignallingCallForASingleSurfelAndProgressAfterEverySurfel)
{
    for (const char* module : {MONOTONE_MODULE, THERMOGRAPH_MODULE})
    {
        SCOPED_TRACE(module);
        Scene::getInstance()->reset(true, false);
        Object* object = addColours(QList<QRgb>(50, 0xff406080u));
        {
            EditTransaction transaction("Selection");
            transaction.setFlags(surfelsOf(object)[7], S::SELECTION_1 | S::SELECTED);
        }
        tool->setActiveSelection(0);
        std::unique_ptr<PluginInterface> plugin = create(module);
        ASSERT_NE(plugin, nullptr);
        // The spies are made after the object and the selection, so that the signals of the
        // preparation are not counted.
        QSignalSpy modified(Scene::getInstance(), &Scene::objectModified);
        QSignalSpy frames(Scene::getInstance(), &Scene::renderFrame);
        plugin->execute();
        EXPECT_EQ(modified.count(), 1);
        EXPECT_EQ(frames.count(), 1);
        EXPECT_NE(surfelsOf(object)[7]->getDiffuseColor(), 0xff406080u);
        EXPECT_EQ(surfelsOf(object)[8]->getDiffuseColor(), 0xff406080u);

        {
            EditTransaction transaction("Selection");
            // Clearing the flags empties the selection, so the next run covers all 50 surfels and
            // has progress to report.
            transaction.setFlags(surfelsOf(object)[7], 0);
        }
        QSignalSpy progress(StatusBar::getInstance(), &StatusBar::progressChanged);
        create(module)->execute();
        // Reset, then after each surfel but the last, then the end.
        QList<int> expected = {0};
        for (int i = 0; i < 49; ++i)
        {
            // Integer percentages of i out of 50: the 49 values run 0, 2, 4 up to 96. With the
            // leading 0 and the closing 100 that makes 51 calls.
            expected << 100 * i / 50;
        }
        expected << 100;
        QList<int> seen;
        for (const QList<QVariant>& call : progress)
        {
            seen << call.at(0).toInt();
        }
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(StatusBar::getInstance()->getMessage(), QString());
    }
}

// Run from the menu, each is one step named by its entry that undo takes back and redo
// repeats, values and picture bit for bit; a run that changes nothing adds no step.
TEST_F(ColourPluginsTest, RunsAreUndoneAndRedoneExactly)
{
    main->setShadingEnabled(true);
    for (const char* name : {"Greyscale", "Predator"})
    {
        SCOPED_TRACE(name);
        Scene::getInstance()->reset(true, false);
        EditHistory::getInstance()->clear();
        addPlate("plate", 0.0f, 0.0f, plateZ, 60.0f, 2.0f, 0xffc08040u);
        addPlate("behind", 30.0f, 30.0f, plateZ - 100.0f, 60.0f, 2.0f, 0xff2080f0u, false);
        PluginManager::getInstance()->checkPluginAvailability();
        render();
        expectUndoneAndRedoneExactly(name, [this, name] { entry(name)->trigger(); });
    }
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    // QUndoStack drops undone steps when a new one is pushed, which would spoil the count below.
    // If nothing is left to redo, the call does nothing.
    stack->redo();
    const int steps = stack->count();
    entry("Greyscale")->trigger();
    // The second run finds the colours grey already and changes none, so the two runs together add
    // one step.
    entry("Greyscale")->trigger();
    EXPECT_EQ(stack->count(), steps + 1);
}
