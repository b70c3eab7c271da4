// Frames of the Splatter renderer on a million surfels in arbitrary order, as a scan delivers
// them, and on a real scan when TESSALY_BENCH_SCAN names a scene file: one thread and all of
// them, tiled and splat by splat, at 512 and 1024 pixels, the median frame over several views.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchSurfels.h"
#include "Splatter.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const int views = 6;

void application()
{
    static int argc = 1;
    static char name[] = "bench_splatter";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
}

// One object for the whole run: building a million surfels takes far longer than the frames.
Object* makeObject(const BenchCloud& cloud)
{
    Object* object = new Object("cloud");
    SurfelCollection* collection = object->getSurfelCollection();
    for (const BenchSurfel& s : cloud.surfels)
    {
        collection->addSurfel(Vector3D(s.position[0], s.position[1], s.position[2]),
                              Vector3D(s.normal[0], s.normal[1], s.normal[2]), Vector3D(),
                              Vector3D(), s.radius, s.colour, 0xffffffffu, 0, 0.5f, 0.75f, 0.25f,
                              8.0f, {0.0f, 0.0f}, false);
    }
    return object;
}

// The centroid, the distance from it within which 95 % of the surfels lie, so that a few stray
// points of a scan do not shrink the model in the picture, and the side most normals face.
BenchBounds benchBoundsOf(SurfelCollection* collection)
{
    double sum[3] = {0, 0, 0};
    const double n = std::max(1u, collection->getNofSurfels());
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        sum[0] += s->getPosition().x;
        sum[1] += s->getPosition().y;
        sum[2] += s->getPosition().z;
    }
    double normal[3] = {0, 0, 0};
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        normal[0] += s->getNormal().x;
        normal[1] += s->getNormal().y;
        normal[2] += s->getNormal().z;
    }
    const Vector3D front = Vector3D(static_cast<float>(normal[0]), static_cast<float>(normal[1]),
                                    static_cast<float>(normal[2]))
                               .normalized();
    BenchBounds bounds = {{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                           static_cast<float>(sum[2] / n)},
                          0.0f,
                          {front.x, front.y, front.z}};
    const Vector3D centre(bounds.centre[0], bounds.centre[1], bounds.centre[2]);
    std::vector<float> distances;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        distances.push_back((s->getPosition() - centre).getLength());
    }
    if (!distances.empty())
    {
        const size_t k = distances.size() * 95 / 100;
        std::nth_element(distances.begin(), distances.begin() + k, distances.end());
        bounds.radius = distances[k];
    }
    return bounds;
}

struct Model
{
    std::unique_ptr<Object> object;
    BenchBounds bounds;
};

Model* sphereModel()
{
    static Model model;
    if (!model.object)
    {
        const BenchCloud cloud = benchSphereCloud(1000000);
        model.object.reset(makeObject(cloud));
        model.bounds = cloud.bounds;
    }
    return &model;
}

// The scan named by TESSALY_BENCH_SCAN (a Tessaly scene), or null.
Model* scanModel()
{
    static Model model;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        const QString path = qEnvironmentVariable("TESSALY_BENCH_SCAN");
        Scene* scene = Scene::getInstance();
        if (!path.isEmpty() && TlyCodec().readFromFile(path, false) && scene->getNofObjects() > 0)
        {
            Object* object = scene->getFirstObject();
            scene->setAutoDelete(false);
            scene->removeObject(object, false);
            model.object.reset(object);
            model.bounds = benchBoundsOf(object->getSurfelCollection());
        }
    }
    return model.object ? &model : nullptr;
}

// Renders model views one after the other; args: pixels, threads (0: splat by splat).
void renderViews(benchmark::State& state, Model* model)
{
    application();
    if (model == nullptr)
    {
        state.SkipWithError("TESSALY_BENCH_SCAN names no readable scene");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(false);
    scene->addObject(model->object.get(), true, false);
    Splatter splatter;
    splatter.initialize(false, nullptr);
    splatter.setViewPortSize(QSize(size, size));
    splatter.setViewFrustum({30.0f, 1.0f, 1.0f, 100000.0f});
    splatter.setTilingEnabled(threads > 0);
    static_cast<SplatterConfiguration*>(splatter.getRendererConfiguration())
        ->setThreadCount(std::max(threads, 1));
    float sceneViews[views][16];
    for (int v = 0; v < views; ++v)
    {
        benchViewMatrix(model->bounds, v, views, sceneViews[v]);
    }
    // The first frame fills the renderer's copy of the surfels.
    splatter.renderFrame(10, true);
    std::vector<double> frames;
    int view = 0;
    for (auto _ : state)
    {
        splatter.setSceneView(sceneViews[view]);
        view = (view + 1) % views;
        const auto start = std::chrono::steady_clock::now();
        splatter.renderFrame(10, true);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count());
    }
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    const double median = frames[frames.size() / 2];
    const double surfels = model->object->getSurfelCollection()->getNofSurfels();
    const QSize pictureSize = splatter.getFrameBuffer()->getSize();
    double covered = 0;
    for (int y = 0; y < pictureSize.height(); ++y)
    {
        for (int x = 0; x < pictureSize.width(); ++x)
        {
            covered += splatter.getFrameBuffer()->isPixelCovered(x, y);
        }
    }
    state.counters["covered_%"] = 100.0 * covered / (static_cast<double>(size) * size);
    state.counters["median_ms"] = median * 1e3;
    state.counters["Msplats/s"] = surfels / median / 1e6;
    state.counters["threads"] = splatter.isTilingEnabled() ? splatter.getThreadCount() : 1;
    state.counters["surfels"] = surfels;
    splatter.initialize(false, nullptr);
    scene->removeObject(model->object.get(), false);
}

void arguments(benchmark::internal::Benchmark* benchmark)
{
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int size : {512, 1024})
    {
        for (int threads : {0, 1, cores})
        {
            benchmark->Args({size, threads});
        }
    }
    benchmark->ArgNames({"pixels", "threads"})
        ->Iterations(4 * views)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

// A million surfels of a sphere in shuffled order, off the origin at an odd scale.
static void RenderShuffledSphere(benchmark::State& state)
{
    renderViews(state, sphereModel());
}
BENCHMARK(RenderShuffledSphere)->Apply(arguments);

static void RenderScan(benchmark::State& state)
{
    renderViews(state, scanModel());
}
BENCHMARK(RenderScan)->Apply(arguments);

// addToFrame of 1000 neighbouring surfels into the frame of the sphere; each is taken out again
// outside the timing.
static void AddThousandSurfels(benchmark::State& state)
{
    application();
    Model* model = sphereModel();
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(false);
    scene->addObject(model->object.get(), true, false);
    Splatter splatter;
    splatter.initialize(false, nullptr);
    splatter.setViewPortSize(
        QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(0))));
    splatter.setViewFrustum({30.0f, 1.0f, 1.0f, 100000.0f});
    float view[16];
    benchViewMatrix(model->bounds, 0, views, view);
    splatter.setSceneView(view);
    splatter.renderFrame(10, true);
    // The thousand surfels nearest to the middle of the picture, in collection order.
    QVector<SurfelInterface*> patch;
    const FrameBufferInterface* frameBuffer = splatter.getFrameBuffer();
    splatter.renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::VISIBLE_SURFELS, true);
    const int middle = static_cast<int>(state.range(0)) / 2;
    for (int r = 0; patch.size() < 1000 && r < middle; ++r)
    {
        for (int x = middle - r; x <= middle + r && patch.size() < 1000; ++x)
        {
            const QVector<SurfelInterface*>* list = nullptr;
            unsigned int count = 0;
            frameBuffer->getVisibleSurfels(x, middle + r, &list, &count);
            for (unsigned int i = 0; i < count && patch.size() < 1000; ++i)
            {
                if (!patch.contains(list->at(i)))
                {
                    patch.append(list->at(i));
                }
            }
        }
    }
    for (auto _ : state)
    {
        splatter.addToFrame(&patch, patch.size(), 10, false);
        state.PauseTiming();
        splatter.subtractFromFrame(&patch, patch.size(), 10, false);
        state.ResumeTiming();
    }
    splatter.initialize(false, nullptr);
    scene->removeObject(model->object.get(), false);
}
BENCHMARK(AddThousandSurfels)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
