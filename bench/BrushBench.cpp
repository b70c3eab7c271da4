// Loading, saving and previewing brushes, and refilling the brush chooser from a directory of
// brushes in sub-directories, as at start-up and after a change of the brush directory.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "model/SurfelInterface.h"
#include "resources/Brush.h"
#include "resources/BrushChooserTool.h"

namespace
{

// A picture with detail at every scale, like a scanned or painted bitmap.
QImage picture(int side, quint32 seed)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < side; ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int grain = int(state >> 27);
            line[x] = qRgb((x * 255 / side + grain) & 255, (y * 255 / side + grain) & 255,
                           ((x ^ y) + grain) & 255);
        }
    }
    return image;
}

// Every slot with a channel of a 512 x 512 picture and an alpha channel.
std::unique_ptr<Brush> fullBrush(const QString& name, int side)
{
    auto brush = std::make_unique<Brush>(name, QSize(side, side));
    for (int slot = 0; slot < Brush::slotCount; ++slot)
    {
        const QImage image = picture(512, 7u + quint32(slot));
        brush->setChannel(Brush::getSlotProperty(slot), 1.0f, &image);
        brush->setAlphaChannel(Brush::getSlotProperty(slot), &image);
    }
    return brush;
}

void BM_LoadBrush(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    fullBrush(QStringLiteral("Full Brush"), side)->save(dir.path());
    for (auto _ : state)
    {
        Brush brush;
        benchmark::DoNotOptimize(brush.load(dir.path(), QStringLiteral("Full Brush.kvb")));
    }
}
BENCHMARK(BM_LoadBrush)->Arg(32)->Arg(256)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_SaveBrush(benchmark::State& state)
{
    QTemporaryDir dir;
    const std::unique_ptr<Brush> brush = fullBrush(QStringLiteral("Full Brush"), 64);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(brush->save(dir.path()));
    }
}
BENCHMARK(BM_SaveBrush)->Unit(benchmark::kMillisecond);

void BM_PreviewImage(benchmark::State& state)
{
    const std::unique_ptr<Brush> brush = fullBrush(QStringLiteral("Full Brush"), 64);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(brush->createPreviewImage(32, 32, true));
    }
}
BENCHMARK(BM_PreviewImage)->Unit(benchmark::kMicrosecond);

// n brushes of 64 x 64 with two channels each, spread over ten sub-directories, with as many
// other files beside them.
void BM_ChooserRefill(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QImage image = picture(128, 3u);
    for (int i = 0; i < count; ++i)
    {
        const QString sub = dir.filePath(QStringLiteral("set %1").arg(i % 10));
        QDir().mkpath(sub);
        Brush brush(QStringLiteral("brush %1").arg(i), QSize(64, 64));
        brush.setChannel(SurfelInterface::DIFFUSE_COLOR, 1.0f, &image);
        brush.setAlphaChannel(SurfelInterface::DIFFUSE_COLOR, &image);
        brush.setChannel(SurfelInterface::POSITION, 1.0f, &image);
        brush.save(sub);
    }
    BrushChooserTool chooser(dir.path());
    QPushButton button;
    for (auto _ : state)
    {
        chooser.addMenuToPushButton(&button);
    }
    state.counters["brushes"] = chooser.getNofBrushes();
}
BENCHMARK(BM_ChooserRefill)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
