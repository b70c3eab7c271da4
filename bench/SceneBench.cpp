/*
 * Times three kinds of work on the scene singleton: removing flagged surfels, asking for the
 * surfel count, and changing surfels through the scene's setters. makeObject builds the input,
 * which the benchmarks hand over to the scene. As they all share that one scene, each resets it
 * before filling it and again at its end, so that no surfels carry over into the next.
 */
#include <benchmark/benchmark.h>

#include "model/Object.h"
#include "model/Scene.h"

namespace
{

const int million = 1000000;

Object* makeObject(int n)
{
    Object* object = new Object("bench");
    SurfelCollection* collection = object->getSurfelCollection();
    for (int i = 0; i < n; ++i)
    {
        collection->addSurfel(false);
    }
    return object;
}

} // namespace

// Every second surfel selected; the removal must stay linear in the number of surfels.
static void RemoveSelectedSurfels(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Scene* scene = Scene::getInstance();
    for (auto _ : state)
    {
        // The removal uses up its input, so each iteration builds a fresh object with the clock
        // stopped; only removeSurfels and the count after it are timed.
        state.PauseTiming();
        scene->reset(false, false);
        Object* object = makeObject(n);
        scene->addObject(object, true, false);
        int i = 0;
        SurfelCollection* collection = object->getSurfelCollection();
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            s->setFlagOn(SurfelInterface::SELECTION_1, (i++ % 2) == 0);
        }
        state.ResumeTiming();
        scene->removeSurfels(SurfelInterface::SELECTION_1, false);
        benchmark::DoNotOptimize(scene->getNofSurfels());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
    scene->reset(false, false);
}
BENCHMARK(RemoveSelectedSurfels)
    ->Arg(million / 4)
    ->Arg(million / 2)
    ->Arg(million)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

static void GetNofSurfels(benchmark::State& state)
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    for (int i = 0; i < 4; ++i)
    {
        scene->addObject(makeObject(1000), false, false);
    }
    for (auto _ : state)
    {
        // Four objects of 1000 surfels, counted a million times, add up to 4,000,000,000, just
        // below the 4,294,967,296 at which the sum would wrap.
        unsigned int sum = 0;
        for (int i = 0; i < million; ++i)
        {
            sum += scene->getNofSurfels();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * million);
    scene->reset(false, false);
}
BENCHMARK(GetNofSurfels)->Unit(benchmark::kMillisecond);

static void SurfelSetters(benchmark::State& state)
{
    Scene* scene = Scene::getInstance();
    scene->reset(false, false);
    Object* object = makeObject(million);
    scene->addObject(object, true, false);
    SurfelCollection* collection = object->getSurfelCollection();
    for (auto _ : state)
    {
        int i = 0;
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            // The index stays below 1,000,000 and so below 2^24: it leaves the opaque alpha alone
            // here, and it is exact as a float in the next call.
            scene->setSurfelDiffuseColor(s, 0xff000000u | static_cast<unsigned>(i), false);
            scene->setSurfelPosition(s, Vector3D(static_cast<float>(i), 0, 0), false);
            scene->setSurfelFlagOn(s, SurfelInterface::SELECTION_2, (i & 1) != 0, false);
            ++i;
        }
    }
    state.SetItemsProcessed(state.iterations() * million * 3);
    scene->reset(false, false);
}
BENCHMARK(SurfelSetters)->Unit(benchmark::kMillisecond);
