// Reading and writing a million surfels in the two file formats, against one plain read and
// one plain write of the same bytes.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "StatusBar.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

const int million = 1000000;

struct Files
{
    QTemporaryDir dir;
    QString surfelList = dir.filePath("million.slf");
    QString scene = dir.filePath("million.tly");
    QString plain = dir.filePath("plain.bin");
};

void fillScene()
{
    Scene::destroyInstance();
    Object* object = new Object(QStringLiteral("million"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (int i = 0; i < million; ++i)
    {
        SurfelInterface* surfel = collection->addSurfel(false);
        const float f = static_cast<float>(i);
        surfel->setPosition(Vector3D(f * 0.001f, -f * 0.002f, f * 0.003f));
        surfel->setNormal(Vector3D(std::sin(f), std::cos(f), std::sin(0.5f * f)));
        surfel->setDiffuseColor(0xff000000u | static_cast<QRgb>(i * 2654435761u));
        surfel->setRadius(0.5f + 0.001f * static_cast<float>(i % 100));
        surfel->setShininess(static_cast<float>(i % 60));
    }
    Scene::getInstance()->addObject(object, true, false);
}

// The scene of a million surfels and both files of it, made once.
Files& getFiles()
{
    static Files* files = nullptr;
    if (files == nullptr)
    {
        files = new Files();
        fillScene();
        SurfelListCodec().writeToFile(files->surfelList, false);
        TlyCodec().writeToFile(files->scene, false);
    }
    return *files;
}

QByteArray plainRead(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        return QByteArray();
    }
    QByteArray bytes(file.size(), Qt::Uninitialized);
    file.read(bytes.data(), bytes.size());
    return bytes;
}

void read(benchmark::State& state, FileFormatPluginInterface* codec, const QString& path)
{
    for (auto _ : state)
    {
        if (!codec->readFromFile(path, false))
        {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        Scene::getInstance()->reset(false, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    fillScene();
}

void write(benchmark::State& state, FileFormatPluginInterface* codec, const QString& path)
{
    for (auto _ : state)
    {
        if (!codec->writeToFile(path, false))
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void plainReadOf(benchmark::State& state, const QString& path)
{
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(plainRead(path).size());
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void plainWriteOf(benchmark::State& state, const QString& path)
{
    const QByteArray bytes = plainRead(path);
    const QString target = getFiles().plain;
    for (auto _ : state)
    {
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        {
            state.SkipWithError("plain write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

static void ReadSurfelList(benchmark::State& state)
{
    SurfelListCodec codec;
    read(state, &codec, getFiles().surfelList);
}
static void PlainReadSurfelList(benchmark::State& state)
{
    plainReadOf(state, getFiles().surfelList);
}
static void WriteSurfelList(benchmark::State& state)
{
    SurfelListCodec codec;
    write(state, &codec, getFiles().surfelList);
}
static void PlainWriteSurfelList(benchmark::State& state)
{
    plainWriteOf(state, getFiles().surfelList);
}
static void ReadTlyScene(benchmark::State& state)
{
    TlyCodec codec;
    read(state, &codec, getFiles().scene);
}
static void PlainReadTlyScene(benchmark::State& state)
{
    plainReadOf(state, getFiles().scene);
}
static void WriteTlyScene(benchmark::State& state)
{
    TlyCodec codec;
    write(state, &codec, getFiles().scene);
}
static void PlainWriteTlyScene(benchmark::State& state)
{
    plainWriteOf(state, getFiles().scene);
}
BENCHMARK(ReadSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteTlyScene)->Unit(benchmark::kMillisecond);
