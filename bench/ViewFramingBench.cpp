#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "model/Object.h"
#include "model/Scene.h"
#include "services/ViewFraming.h"

namespace
{

// A million surfels of a small ball far from the origin, in shuffled order, as a scan comes.
void fillScene()
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    const int n = 1000000;
    const float radius = 0.01f;
    const Vector3D centre(3.0f, -1.7f, 5.2f);
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
    {
        order[static_cast<size_t>(i)] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    Object* object = new Object("scan");
    SurfelCollection* collection = object->getSurfelCollection();
    for (int i : order)
    {
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = 2.39996323f * static_cast<float>(i);
        collection->addSurfel(false)->setPosition(
            centre + Vector3D(ring * std::cos(angle), y, ring * std::sin(angle)) * radius);
    }
    scene->addObject(object, true, false);
}

} // namespace

// Fit to View and opening a scan: two passes over every surfel.
static void FrameMillionSurfels(benchmark::State& state)
{
    fillScene();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ViewFraming::frameVisibleObjects(false));
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    Scene::getInstance()->reset(false, false);
}
BENCHMARK(FrameMillionSurfels)->Unit(benchmark::kMillisecond);

// A key or wheel step after the surfels changed, and then the steps that follow.
static void NavigationUnitAfterAChange(benchmark::State& state)
{
    fillScene();
    for (auto _ : state)
    {
        Scene::getInstance()->emitObjectModifiedSignal(false);
        benchmark::DoNotOptimize(ViewFraming::getNavigationUnit());
    }
    Scene::getInstance()->reset(false, false);
}
BENCHMARK(NavigationUnitAfterAChange)->Unit(benchmark::kMillisecond);

static void NavigationUnitUnchanged(benchmark::State& state)
{
    fillScene();
    ViewFraming::getNavigationUnit();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ViewFraming::getNavigationUnit());
    }
    Scene::getInstance()->reset(false, false);
}
BENCHMARK(NavigationUnitUnchanged);
