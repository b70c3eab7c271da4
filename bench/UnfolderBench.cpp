// The texture parameterization as the user runs it, in the main window with the real renderer
// at 800 x 800: "Generate UV" on a patch of 100,000 and of 1,000,000 selected surfels of the
// Stanford bunny (the mesh of the npm package "bunny", sampled densely by the scan format,
// shuffled and moved off the origin), with four markers at the patch's rim and a 512 x 512
// colour brush:
// - sampling "Surface": from the button to the painted picture (hierarchy, equations, solve,
//   painting and the new frame), with the phases as counters;
// - sampling "Bitmap": the same run ending in the resampling of the patch into the brush's grid.
// Every run starts without a hierarchy, as the first run on a new selection does, and is undone
// before the next.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "BenchWindow.h"
#include "Parameterization.h"
#include "ScanCodec.h"
#include "ScanOptions.h"
#include "markers/MarkerManager.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/RendererManager.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/ViewFraming.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

const QSize viewPort(800, 800);
// The whole bunny is sampled with this many times the patch's surfels.
const int patchShare = 4;
const int brushSize = 512;
const Vector3D offset(1734.5f, -912.25f, 388.75f);

// The bunny with patchShare·count surfels in shuffled order, off the origin, as the active
// object of the window's scene, framed; the count surfels nearest to a point on its flank in
// selection 1. Returns the patch's surfels, or none when the mesh could not be read.
std::vector<SurfelInterface*> loadPatch(int count)
{
    benchWindow(viewPort);
    Scene* scene = Scene::getInstance();
    ScanOptions::setMeshSurfels(patchShare * count);
    if (!ScanCodec().readFromFile(QStringLiteral(TESSALY_BUNNY_MESH), false))
    {
        return {};
    }
    SurfelCollection* sampled = scene->getActiveObject()->getSurfelCollection();
    std::vector<SurfelInterface*> order;
    for (SurfelInterface* s = sampled->getFirstSurfel(); s != nullptr; s = sampled->getNextSurfel())
    {
        order.push_back(s);
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(24));
    Object* bunny = new Object("Bunny");
    SurfelCollection* surfels = bunny->getSurfelCollection();
    surfels->setPropertyDescriptor(sampled->getPropertyDescriptor());
    for (SurfelInterface* s : order)
    {
        SurfelInterface* copy = surfels->addSurfel(s, false);
        copy->setPosition(s->getPosition() + offset);
        copy->setFlags(0);
    }
    scene->reset(true, false);
    scene->addObject(bunny, true, true);
    ViewFraming::frameVisibleObjects(true);

    // The flank: the surfel farthest out along a slanted direction, and its nearest.
    std::vector<SurfelInterface*> all;
    Vector3D middle;
    for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr; s = surfels->getNextSurfel())
    {
        all.push_back(s);
        middle += s->getPosition();
    }
    middle = middle / static_cast<float>(all.size());
    const Vector3D out = Vector3D(0.6f, 0.5f, 0.62f).normalized();
    SurfelInterface* centre =
        *std::max_element(all.begin(), all.end(),
                          [&](SurfelInterface* a, SurfelInterface* b)
                          {
                              return Vector3D::dotProduct(a->getPosition() - middle, out) <
                                     Vector3D::dotProduct(b->getPosition() - middle, out);
                          });
    const Vector3D at = centre->getPosition();
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(count), all.size());
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(taken), all.end(),
                     [&](SurfelInterface* a, SurfelInterface* b)
                     {
                         return (a->getPosition() - at).getSquaredLength() <
                                (b->getPosition() - at).getSquaredLength();
                     });
    all.resize(taken);
    for (SurfelInterface* s : all)
    {
        s->setFlags(SurfelInterface::SELECTION_1 | SurfelInterface::SELECTED);
    }
    CoreTools::getInstance()->getSelectionTool()->updateSelectionCounters();
    EditHistory::getInstance()->clear();
    return all;
}

// Four marker pairs at the patch's rim: left, right, below and above in its tangent plane.
void pinRim(const std::vector<SurfelInterface*>& patch)
{
    MarkerManager* markers = MarkerManager::getInstance();
    markers->removeAllFittingConstraints3D(false);
    markers->removeAllFittingConstraints2D();
    Vector3D normal;
    for (SurfelInterface* s : patch)
    {
        normal += s->getNormal();
    }
    normal.normalize();
    const Vector3D across =
        Vector3D::crossProduct(normal,
                               std::fabs(normal.x) < 0.9f ? Vector3D(1, 0, 0) : Vector3D(0, 1, 0))
            .normalized();
    const Vector3D along = Vector3D::crossProduct(normal, across);
    const Vector3D axes[4] = {across * -1.0f, across, along * -1.0f, along};
    const float bitmap[4][2] = {{0.1f, 0.5f}, {0.9f, 0.5f}, {0.5f, 0.1f}, {0.5f, 0.9f}};
    for (unsigned int m = 0; m < 4; ++m)
    {
        SurfelInterface* rim =
            *std::max_element(patch.begin(), patch.end(),
                              [&](SurfelInterface* a, SurfelInterface* b)
                              {
                                  return Vector3D::dotProduct(a->getPosition(), axes[m]) <
                                         Vector3D::dotProduct(b->getPosition(), axes[m]);
                              });
        markers->addFittingConstraint3D(new Marker3D(rim, false, m + 1, MarkerInterface::CIRCLE));
        markers->addFittingConstraint2D(
            new Marker2D({bitmap[m][0], bitmap[m][1]}, false, m + 1, MarkerInterface::CIRCLE));
    }
}

// A 512 x 512 brush of smoothly varying colours, selected in the window's brush chooser.
void selectBrush()
{
    BrushChooserTool* chooser = CoreResourceTools::getInstance()->getBrushChooserTool();
    static Brush* brush = nullptr;
    if (brush == nullptr)
    {
        QImage image(brushSize, brushSize, QImage::Format_RGB32);
        for (int y = 0; y < brushSize; ++y)
        {
            for (int x = 0; x < brushSize; ++x)
            {
                image.setPixel(x, y, qRgb(x / 2, y / 2, ((x / 32 + y / 32) % 2) * 200 + 40));
            }
        }
        // The chooser saves a brush it takes into the brush's own directory: a temporary one,
        // so that the runnable tree's brushes stay as the build made them.
        static QTemporaryDir directory;
        Brush made(QStringLiteral("Bench Texture"), QSize(brushSize, brushSize));
        made.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &image);
        brush = new Brush(QStringLiteral("Bench Texture"), QSize(brushSize, brushSize));
        if (made.save(directory.path()) != 1 ||
            brush->load(directory.path(), QStringLiteral("Bench Texture.kvb")) != 1)
        {
            delete brush;
            brush = nullptr;
            return;
        }
        chooser->addAndSelectBrush(brush);
    }
}

void run(benchmark::State& state, bool resample)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<SurfelInterface*> patch = loadPatch(count);
    if (patch.empty())
    {
        state.SkipWithError("the bunny mesh could not be read");
        return;
    }
    selectBrush();
    Parameterization parameterization;
    // The status bar's progress as the program shows it.
    parameterization.setProgressInterval(1000);
    bool done = true;
    SurfelCollection* surfels = Scene::getInstance()->getActiveObject()->getSurfelCollection();
    const int before = static_cast<int>(surfels->getNofSurfels());
    int after = before;
    for (auto _ : state)
    {
        state.PauseTiming();
        pinRim(patch);
        parameterization.releaseHierarchy();
        state.ResumeTiming();
        done = parameterization.computeParameterization(resample);
        RendererManager::getInstance()->renderPendingFrame();
        state.PauseTiming();
        after = static_cast<int>(surfels->getNofSurfels());
        EditHistory::getInstance()->getUndoStack()->undo();
        RendererManager::getInstance()->renderPendingFrame();
        state.ResumeTiming();
    }
    if (!done)
    {
        state.SkipWithError("the run was refused");
        return;
    }
    const Parameterization::RunTimes& times = parameterization.getLastRunTimes();
    state.counters["hierarchy_ms"] = times.hierarchy;
    state.counters["equations_ms"] = times.equations;
    for (std::size_t h = 0; h < times.levels.size(); ++h)
    {
        state.counters["solve_ms_" + std::to_string(h)] = times.levels[h];
        state.counters["iterations_" + std::to_string(h)] = times.iterations[h];
    }
    state.counters[resample ? "resampling_ms" : "painting_ms"] = times.painting;
    if (resample)
    {
        // The grid's surfels less the patch's.
        state.counters["surfels_added"] = after - before;
    }
}

} // namespace

static void GenerateSurface(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(GenerateSurface)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void GenerateBitmap(benchmark::State& state)
{
    run(state, true);
}
BENCHMARK(GenerateBitmap)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
