// Start-up of the main window to "Ready", and opening a file of a million surfels in it, with
// the real Splatter renderer and format plug-ins of the runnable tree.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "TessalyWindow.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// Called before each TessalyWindow is built in this file, so the plug-in directories are already
// set when its constructor runs.
void configure()
{
    Configuration* configuration = Configuration::getInstance();
    configuration->setRendererPluginDirectory(TESSALY_RUNTIME_DIR "/Renderers");
    configuration->setFileFormatPluginDirectory(TESSALY_RUNTIME_DIR "/FileFormatPlugins");
}

// A sphere of n surfels, written in the given format.
QString writeSphere(const QTemporaryDir& dir, const QString& filter, const QString& suffix, int n)
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    Object* object = new Object("Sphere");
    SurfelCollection* collection = object->getSurfelCollection();
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < n; ++i)
    {
        // The half step keeps y strictly inside -1 to 1, so ring never takes the root of a
        // negative number; with n = 4, y is 0.75, 0.25, -0.25, -0.75.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float ring = std::sqrt(1.0f - y * y);
        const Vector3D normal(ring * std::cos(golden * i), y, ring * std::sin(golden * i));
        SurfelInterface* s = collection->addSurfel(false);
        s->setPosition(normal * 150.0f);
        s->setNormal(normal);
        // A surfel's share of the sphere is 4 * pi * 150 * 150 / 1000000, about 0.28, while its
        // disk covers about 0.50, so a million of them overlap.
        s->setRadius(0.4f);
    }
    scene->addObject(object, true, false);
    const QString path = dir.path() + "/sphere." + suffix;
    FileFormatPluginInterface* format =
        FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
    if (format == nullptr || !format->writeToFile(path, false))
    {
        // A null QString also counts as empty, which is how the caller detects the failure.
        return QString();
    }
    // Empties the scene so that the generated surfels do not mix with those loaded from the file.
    scene->reset(false, false);
    return path;
}

} // namespace

static void StartUpToReady(benchmark::State& state)
{
    for (auto _ : state)
    {
        configure();
        std::unique_ptr<TessalyWindow> window(new TessalyWindow());
        if (!window->isStartedUp())
        {
            state.SkipWithError("start-up failed");
            return;
        }
        // Destroying the window is kept out of the measured time; it must be gone before the next
        // iteration builds another.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartUpToReady)->Unit(benchmark::kMillisecond)->Iterations(5);

static void OpenMillionSurfels(benchmark::State& state, const char* filter, const char* suffix)
{
    configure();
    std::unique_ptr<TessalyWindow> window(new TessalyWindow());
    // The directory and its file are deleted when dir goes out of scope, so it has to outlive the
    // loop.
    QTemporaryDir dir;
    const int n = 1000000;
    const QString path = writeSphere(dir, filter, suffix, n);
    if (!window->isStartedUp() || path.isEmpty())
    {
        state.SkipWithError("no window or no file");
        return;
    }
    for (auto _ : state)
    {
        window->setCurrentFileFilter(filter);
        window->load(path);
        // Opening includes the first picture, which is drawn once the loop is idle.
        RendererManager::getInstance()->renderPendingFrame();
        // Exact equality also catches surfels left over from an earlier iteration: 2000000 would
        // not match 1000000.
        if (Scene::getInstance()->getNofSurfels() != static_cast<unsigned>(n))
        {
            state.SkipWithError("the file did not load");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// The filter text both finds the plug-in that writes the file and is set on the window before
// loading, so it must match the plug-in's own filter.
BENCHMARK_CAPTURE(OpenMillionSurfels, tly, "Tessaly Scene (*.tly)", "tly")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(OpenMillionSurfels, slf, "Surfel List File (*.slf)", "slf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
