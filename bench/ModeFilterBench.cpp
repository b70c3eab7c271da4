// The filter tool's mode filter on noisy patches of the buffer sizes a user picks: the
// default 64 × 64, a finer 256 × 256 and the largest, 999 × 999.
#include <benchmark/benchmark.h>

#include <QRgb>
#include <QSize>
#include <QVector>

#include <algorithm>
#include <random>

#include "ModeFilter.h"

namespace
{

// Three surface colours in irregular patches with sensor-like noise, and a ragged border of
// uncovered background, as a patch over the edge of a scan looks.
void makePatch(int side, QVector<QRgb>& colours, QVector<bool>& covered)
{
    std::mt19937 random(side);
    std::normal_distribution<float> noise(0.0f, 9.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const QRgb bases[] = {qRgb(182, 140, 96), qRgb(90, 120, 160), qRgb(210, 205, 190)};
    colours.resize(side * side);
    covered.resize(side * side);
    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const int patch = ((x * 7 / side) + (y * 5 / side) * 3) % 3;
            const QRgb base = bases[patch];
            auto channel = [&](int value)
            { return std::clamp(int(float(value) + noise(random)), 0, 255); };
            colours[x + y * side] =
                qRgb(channel(qRed(base)), channel(qGreen(base)), channel(qBlue(base)));
            covered[x + y * side] = x + y * 0.3f < side * 1.1f || unit(random) < 0.2f;
        }
    }
}

void BM_ModeFilter(benchmark::State& state)
{
    const int side = int(state.range(0));
    QVector<QRgb> colours;
    QVector<bool> covered;
    makePatch(side, colours, covered);
    for (auto _ : state)
    {
        FilteredImage filtered = modeFilter(colours, covered, QSize(side, side));
        benchmark::DoNotOptimize(filtered.colours.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}

} // namespace

BENCHMARK(BM_ModeFilter)->Arg(64)->Arg(256)->Arg(999)->Unit(benchmark::kMillisecond);
