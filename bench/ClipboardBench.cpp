// The clipboard and the colour plug-ins on a million-surfel scan and on the bunny: cutting half of
// the surfels, pasting them back, and greyscale over a whole object, each with its undo and redo.
// A shuffled sphere off the origin stands in for a scan; the bunny is the real one. No renderer is
// loaded, so the figures are those of the edits and their history alone.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMenuBar>
#include <QUndoStack>
#include <functional>
#include <memory>

#include "BaseSurfel.h"
#include "BenchSurfels.h"
#include "Surfel1.h"
#include "TlyCodec.h"
#include "model/ClipBoard.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/PluginManager.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

typedef SurfelInterface S;

const int scanSurfels = 1000000;

// The scene of the benchmark's argument: 0 the sphere, 1 the bunny. False when it cannot be made.
bool makeScene(int which)
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    EditHistory::getInstance()->clear();
    if (which == 1)
    {
        return QFile::exists(TESSALY_RUNTIME_DIR "/Models/Bunny.tly") &&
               TlyCodec().readFromFile(TESSALY_RUNTIME_DIR "/Models/Bunny.tly", false);
    }
    Object* object = new Object("scan");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (const BenchSurfel& s : benchSphereCloud(scanSurfels).surfels)
    {
        collection->addSurfel(Vector3D(s.position[0], s.position[1], s.position[2]),
                              Vector3D(s.normal[0], s.normal[1], s.normal[2]), Vector3D(),
                              Vector3D(), s.radius, s.colour, 0xff202020u, 0, 0.5f, 0.75f, 0.25f,
                              0.3f, {0.0f, 0.0f}, false);
    }
    object->setScale(2.7f, 2.7f, 2.7f, false);
    scene->addObject(object, true, false);
    return true;
}

// Every other surfel of the active object, in its shuffled order, into the first selection.
void selectHalf(SelectionTool& tool)
{
    SurfelCollection* collection = Scene::getInstance()->getActiveObject()->getSurfelCollection();
    bool take = true;
    for (S* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        if (take)
        {
            s->setFlags(S::SELECTION_1 | S::SELECTED);
        }
        take = !take;
    }
    tool.updateSelectionCounters();
}

// The singletons a run needs: a selection tool to cut from and the plug-in menu of the build.
struct Setting
{
    QMenuBar bar;
    std::unique_ptr<SelectionTool> tool = std::make_unique<SelectionTool>();

    Setting()
    {
        CoreTools::getInstance()->setSelectionTool(tool.get());
        PluginManager::getInstance()->initialize(TESSALY_RUNTIME_DIR "/Plugins", &bar, nullptr);
    }
    ~Setting()
    {
        PluginManager::destroyInstance();
        ClipBoard::destroyInstance();
        CoreTools::destroyInstance();
        tool.reset();
        EditHistory::destroyInstance();
        Scene::destroyInstance();
    }
};

double milliseconds(const std::function<void()>& call)
{
    QElapsedTimer timer;
    timer.start();
    call();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Times the edit as the iteration, and its undo and redo as counters; prepare runs untimed
// before each edit, and each iteration ends undone.
void measure(benchmark::State& state, const std::function<void(Setting&)>& prepare,
             const std::function<void()>& edit)
{
    Setting setting;
    if (!makeScene(static_cast<int>(state.range(0))))
    {
        state.SkipWithError("Models/Bunny.tly is missing; build the BunnyScene target");
        return;
    }
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    double undo = 0.0;
    double redo = 0.0;
    for (auto _ : state)
    {
        prepare(setting);
        const int steps = stack->index();
        state.SetIterationTime(milliseconds(edit) / 1e3);
        if (stack->index() != steps + 1)
        {
            state.SkipWithError("the edit added no step");
            break;
        }
        undo += milliseconds([stack] { stack->undo(); });
        redo += milliseconds([stack] { stack->redo(); });
        stack->undo();
    }
    state.counters["undo_ms"] = benchmark::Counter(undo, benchmark::Counter::kAvgIterations);
    state.counters["redo_ms"] = benchmark::Counter(redo, benchmark::Counter::kAvgIterations);
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

void runPlugin(const QString& name)
{
    PluginManager::getInstance()->checkPluginAvailability();
    QAction* folder = PluginManager::getInstance()->getMenu()->actions().value(0);
    for (QAction* entry : folder->menu()->actions())
    {
        if (entry->text() == name)
        {
            entry->trigger();
        }
    }
}

} // namespace

// Half of the surfels into the clipboard and out of the scene.
static void CutHalf(benchmark::State& state)
{
    measure(
        state,
        [](Setting& s)
        {
            if (s.tool->getSelectionSize(S::SELECTION_1) == 0)
            {
                selectHalf(*s.tool);
            }
        },
        [] { ClipBoard::getInstance()->cut(); });
}
BENCHMARK(CutHalf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The cut half back as an object of its own.
static void PasteHalf(benchmark::State& state)
{
    measure(
        state,
        [](Setting& s)
        {
            if (ClipBoard::getInstance()->isEmpty())
            {
                selectHalf(*s.tool);
                ClipBoard::getInstance()->copy();
            }
        },
        [] { ClipBoard::getInstance()->paste(); });
}
BENCHMARK(PasteHalf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The same into a scene of plainer surfels, which takes the pasted surfels' class first.
static void PasteConvertingTheScene(benchmark::State& state)
{
    measure(
        state,
        [](Setting& s)
        {
            if (ClipBoard::getInstance()->isEmpty())
            {
                selectHalf(*s.tool);
                ClipBoard::getInstance()->copy();
                Scene::getInstance()->setSurfelPropertyDescriptor(BaseSurfel::PROPERTY_DESCRIPTOR);
            }
        },
        [] { ClipBoard::getInstance()->paste(); });
}
BENCHMARK(PasteConvertingTheScene)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

// Greyscale and the heat map from the plug-in menu over the whole active object. The bunny is grey
// already, so greyscale would change nothing there.
static void GreyscaleWholeObject(benchmark::State& state)
{
    measure(
        state, [](Setting&) {}, [] { runPlugin("Greyscale"); });
}
BENCHMARK(GreyscaleWholeObject)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

static void PredatorWholeObject(benchmark::State& state)
{
    measure(
        state, [](Setting&) {}, [] { runPlugin("Predator"); });
}
BENCHMARK(PredatorWholeObject)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
