// Opening a million points in the scan format: a binary PLY with normals, colours and radii
// against the same surfels as a surfel list, and a PLY of bare points whose normals are
// estimated and oriented on all cores. The points lie on a shuffled torus off the origin.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ResidentMemory.h"
#include "ScanCodec.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

const int million = 1000000;
const float pi = 3.14159265f;

struct Sample
{
    Vector3D position;
    Vector3D normal;
};

// A torus of a million points, shuffled, at an odd place and scale.
std::vector<Sample> torus()
{
    std::vector<Sample> samples;
    const int along = 2000, around = million / along;
    const float major = 0.37f, minor = 0.12f;
    const Vector3D centre(-41.3f, 17.9f, 1203.25f);
    for (int i = 0; i < along; ++i)
    {
        const float u = 2.0f * pi * static_cast<float>(i) / along;
        for (int j = 0; j < around; ++j)
        {
            const float v = 2.0f * pi * (j + 0.5f * (i % 2)) / around;
            const Vector3D normal(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v),
                                  std::sin(v));
            const Vector3D core(std::cos(u) * major, std::sin(u) * major, 0);
            samples.push_back({centre + core + normal * minor, normal});
        }
    }
    std::mt19937 random(7);
    std::shuffle(samples.begin(), samples.end(), random);
    return samples;
}

struct Files
{
    QTemporaryDir dir;
    QString full = dir.filePath("million.ply");
    QString surfelList = dir.filePath("million.slf");
    QString bare = dir.filePath("bare.ply");
};

Files& getFiles()
{
    static Files* files = nullptr;
    if (files != nullptr)
    {
        return *files;
    }
    files = new Files();
    const std::vector<Sample> samples = torus();
    Scene::destroyInstance();
    Object* object = new Object(QStringLiteral("million"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        collection->addSurfel(samples[i].position, samples[i].normal, Vector3D(), Vector3D(),
                              0.0012f, 0xff000000u | static_cast<QRgb>(i * 2654435761u),
                              0xffffffffu, 0, 0.25f, 0.8f, 0.4f, 0.7f,
                              Surfel1::defaultTextureCoordinate, false);
    }
    Scene::getInstance()->addObject(object, true, false);
    ScanCodec().writeToFile(files->full, false);
    SurfelListCodec().writeToFile(files->surfelList, false);
    Scene::destroyInstance();

    // Bare points: x, y, z only, as a scanner gives them.
    QFile bare(files->bare);
    if (bare.open(QIODevice::WriteOnly))
    {
        bare.write("ply\nformat binary_little_endian 1.0\nelement vertex " +
                   QByteArray::number(million) +
                   "\nproperty float x\nproperty float y\nproperty float z\nend_header\n");
        QDataStream stream(&bare);
        stream.setByteOrder(QDataStream::LittleEndian);
        stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
        for (const Sample& s : samples)
        {
            stream << s.position.x << s.position.y << s.position.z;
        }
    }
    return *files;
}

void read(benchmark::State& state, FileFormatPluginInterface* codec, const QString& path)
{
    const double before = residentMegabytes();
    double grown = 0;
    for (auto _ : state)
    {
        if (!codec->readFromFile(path, false))
        {
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        grown = std::max(grown, residentMegabytes() - before);
        Scene::getInstance()->reset(false, false);
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = grown;
    state.SetItemsProcessed(state.iterations() * million);
}

} // namespace

static void ReadPlyWithNormalsAndColours(benchmark::State& state)
{
    ScanCodec codec;
    read(state, &codec, getFiles().full);
}
static void ReadSameSurfelsAsSurfelList(benchmark::State& state)
{
    SurfelListCodec codec;
    read(state, &codec, getFiles().surfelList);
}
static void ReadPlyWithoutNormals(benchmark::State& state)
{
    ScanCodec codec;
    read(state, &codec, getFiles().bare);
}
BENCHMARK(ReadSameSurfelsAsSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPlyWithNormalsAndColours)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPlyWithoutNormals)->Unit(benchmark::kMillisecond)->Iterations(3);
