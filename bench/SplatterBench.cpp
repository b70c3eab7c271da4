#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVector>
#include <cmath>
#include <map>
#include <memory>

#include "Splatter.h"
#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const float sphereRadius = 100.0f;
// At this distance the sphere fills about half the height of a 30 degree view.
const float sphereDistance = 746.0f;

// A closed sphere of n evenly spread surfels whose disks overlap.
Object* makeSphere(int n)
{
    Object* object = new Object("sphere");
    SurfelCollection* collection = object->getSurfelCollection();
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    const float spacing = std::sqrt(4.0f * 3.14159265f / n) * sphereRadius;
    for (int i = 0; i < n; ++i)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / n;
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * i;
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        const QRgb colour = qRgb(128 + static_cast<int>(127 * normal.x), 160, 90);
        collection->addSurfel(normal * sphereRadius, normal, Vector3D(), Vector3D(), 0.8f * spacing,
                              colour, 0xffffffffu, 0, 0.5f, 0.75f, 0.25f, 8.0f, {0.0f, 0.0f},
                              false);
    }
    object->setPosition(0.0f, 0.0f, -sphereDistance, false);
    return object;
}

// One sphere per size for the whole run: building a million surfels takes far longer than
// the frames measured.
Object* sphere(int surfels)
{
    static std::map<int, std::unique_ptr<Object>> spheres;
    std::unique_ptr<Object>& object = spheres[surfels];
    if (!object)
    {
        object.reset(makeSphere(surfels));
    }
    return object.get();
}

// One renderer on a scene holding one sphere.
struct SphereScene
{
    std::unique_ptr<Splatter> splatter;
    Object* sphere;

    SphereScene(int surfels, int size) : sphere(::sphere(surfels))
    {
        Scene* scene = Scene::getInstance();
        scene->setAutoDelete(false);
        scene->addObject(sphere, true, false);
        splatter = std::make_unique<Splatter>();
        splatter->initialize(false, nullptr);
        splatter->setViewPortSize(QSize(size, size));
        splatter->setViewFrustum({30.0f, 1.0f, 10.0f, 100000.0f});
    }
    ~SphereScene()
    {
        splatter.reset();
        Scene::getInstance()->removeObject(sphere, false);
    }
    SphereScene(const SphereScene&) = delete;
    SphereScene& operator=(const SphereScene&) = delete;
};

void application()
{
    static int argc = 1;
    static char name[] = "bench_splatter";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
}

} // namespace

// renderFrame(10, true) of the whole sphere; args: surfels, picture width and height.
static void RenderFrame(benchmark::State& state)
{
    application();
    const int surfels = static_cast<int>(state.range(0));
    SphereScene scene(surfels, static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        scene.splatter->renderFrame(10, true);
    }
    state.counters["Msplats/s"] = benchmark::Counter(
        static_cast<double>(surfels) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(RenderFrame)
    ->Args({100000, 512})
    ->Args({100000, 1024})
    ->Args({1000000, 512})
    ->Args({1000000, 1024})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// addToFrame of 1000 neighbouring surfels into the frame of a 1M-surfel sphere; each is taken
// out again outside the timing.
static void AddThousandSurfels(benchmark::State& state)
{
    application();
    SphereScene scene(1000000, static_cast<int>(state.range(0)));
    scene.splatter->renderFrame(10, true);
    QVector<SurfelInterface*> patch;
    SurfelCollection* collection = scene.sphere->getSurfelCollection();
    // The middle of the collection lies on the equator, which faces the eye at one point.
    int index = 0;
    for (SurfelInterface* s = collection->getFirstSurfel(); s && patch.size() < 1000;
         s = collection->getNextSurfel(), ++index)
    {
        if (index >= 500000)
        {
            patch.append(s);
        }
    }
    for (auto _ : state)
    {
        scene.splatter->addToFrame(&patch, patch.size(), 10, false);
        state.PauseTiming();
        scene.splatter->subtractFromFrame(&patch, patch.size(), 10, false);
        state.ResumeTiming();
    }
}
BENCHMARK(AddThousandSurfels)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
