/*
 * Times adding, walking, removing and converting a million surfels in a SurfelCollection, and
 * measures the resident memory a surfel costs. The benchmarks share one fill helper, and the timed
 * ones report their throughput per surfel. The memory benchmark forks, fills a collection in the
 * child and sends the growth back as one double through a pipe, which the parent turns into
 * counters.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <malloc.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "BaseSurfel.h"
#include "Surfel1.h"
#include "model/SurfelCollection.h"

namespace
{

const int million = 1000000;

void fill(SurfelCollection& collection, int n)
{
    for (int i = 0; i < n; ++i)
    {
        collection.addSurfel(false);
    }
}

long residentBytes()
{
    // The first two fields of statm are the total and the resident size, both in pages, hence the
    // multiplication by the page size. If the file can't be opened, both stay 0 and so does the
    // result.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

} // namespace

static void AddSurfels(benchmark::State& state)
{
    for (auto _ : state)
    {
        SurfelCollection collection;
        fill(collection, million);
        benchmark::DoNotOptimize(collection.getNofSurfels());
        state.PauseTiming();
        // Emptying the collection while the clock is stopped keeps the release of a million
        // surfels out of the result; the destructor runs after timing resumes, but on a cleared
        // collection.
        collection.clear(false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * million);
}
BENCHMARK(AddSurfels)->Unit(benchmark::kMillisecond);

static void IterateSurfels(benchmark::State& state)
{
    SurfelCollection collection;
    fill(collection, million);
    for (auto _ : state)
    {
        float sum = 0;
        for (SurfelInterface* s = collection.getFirstSurfel(); s; s = collection.getNextSurfel())
        {
            sum += s->getRadius();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * million);
}
BENCHMARK(IterateSurfels)->Unit(benchmark::kMillisecond);

static void RemoveAllThroughCursorLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        SurfelCollection collection;
        fill(collection, million);
        state.ResumeTiming();
        SurfelInterface* s = collection.getFirstSurfel();
        while (s != nullptr)
        {
            // The loop never advances by itself: it relies on the removal moving the cursor to
            // another surfel, or to null once none is left.
            collection.removeCurrentSurfel();
            s = collection.getCurrentSurfel();
        }
        benchmark::DoNotOptimize(collection.getNofSurfels());
    }
    state.SetItemsProcessed(state.iterations() * million);
}
BENCHMARK(RemoveAllThroughCursorLoop)->Unit(benchmark::kMillisecond);

static void ConvertBaseToSurfel1AndBack(benchmark::State& state)
{
    SurfelCollection collection;
    fill(collection, million);
    for (auto _ : state)
    {
        collection.setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        collection.setPropertyDescriptor(BaseSurfel::PROPERTY_DESCRIPTOR);
    }
    // Two conversions per iteration, so each surfel counts twice.
    state.SetItemsProcessed(state.iterations() * 2 * million);
}
BENCHMARK(ConvertBaseToSurfel1AndBack)->Unit(benchmark::kMillisecond);

// Growth of the resident set per surfel, against the object size of the class, measured in a
// child process.
template <typename Class> static void MemoryPerSurfel(benchmark::State& state)
{
    for (auto _ : state)
    {
        int channel[2];
        if (pipe(channel) != 0)
        {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0)
        {
            close(channel[0]);
            // Give back what earlier benchmarks freed, so that reusing it cannot hide growth.
            malloc_trim(0);
            const long before = residentBytes();
            auto collection = std::make_unique<SurfelCollection>();
            // Set while the collection is still empty, so no conversion of existing surfels adds
            // to the growth.
            collection->setPropertyDescriptor(Class::PROPERTY_DESCRIPTOR);
            fill(*collection, million);
            const double growth = static_cast<double>(residentBytes() - before);
            const ssize_t written = write(channel[1], &growth, sizeof(growth));
            // _exit skips the exit handlers and stream buffers inherited from the parent, which
            // would otherwise run or be flushed twice.
            _exit(written == sizeof(growth) ? 0 : 1);
        }
        // Must precede the read: with its own write end open, the parent would wait forever if the
        // child died without writing.
        close(channel[1]);
        double growth = 0;
        const ssize_t got = read(channel[0], &growth, sizeof(growth));
        close(channel[0]);
        waitpid(child, nullptr, 0);
        if (got != sizeof(growth))
        {
            state.SkipWithError("child failed");
            return;
        }
        // A growth of 48,000,000 bytes gives 48 per surfel; for an object size of 40 the ratio is
        // then 1.2.
        state.counters["bytes_per_surfel"] = growth / million;
        state.counters["object_size"] = sizeof(Class);
        state.counters["ratio"] = growth / million / static_cast<double>(sizeof(Class));
    }
}
BENCHMARK_TEMPLATE(MemoryPerSurfel, BaseSurfel)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(MemoryPerSurfel, Surfel1)->Iterations(1)->Unit(benchmark::kMillisecond);
