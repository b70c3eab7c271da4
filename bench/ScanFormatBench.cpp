// Opening scans in the scan format. A million points: a binary PLY with normals, colours and
// radii against the same surfels as a surfel list, and a PLY of bare points whose normals are
// estimated and oriented on all cores; the points lie on a shuffled torus off the origin. The
// orientation of a noisy sphere (21,000 points, noise of 4% of its radius) and of the bunny's
// vertices (the real scan of the npm package "bunny", its own normals left out), and a file of
// 200,000 points at one place against 200,000 distinct ones.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "PlyHeader.h"
#include "PlyPointReader.h"
#include "ResidentMemory.h"
#include "ScanPoints.h"
#include "ScanProgress.h"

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

namespace
{

QString writeText(const QString& name, const QByteArray& text)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
    {
        file.write(text);
    }
    return path;
}

QByteArray xyzLine(const Vector3D& p)
{
    return QByteArray::number(p.x, 'g', 9) + ' ' + QByteArray::number(p.y, 'g', 9) + ' ' +
           QByteArray::number(p.z, 'g', 9) + '\n';
}

// A sphere of points with noise in every direction, shuffled, off the origin.
const Vector3D noisyCentre(-812.5f, 40.25f, 3.0f);

QByteArray noisySphere(int count, float noise)
{
    const float radius = 12.5f;
    std::mt19937 random(4);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    QByteArray text;
    for (int i = 0; i < count; ++i)
    {
        Vector3D direction(normal(random), normal(random), normal(random));
        direction = direction / direction.getLength();
        const Vector3D offset(normal(random), normal(random), normal(random));
        text += xyzLine(noisyCentre + direction * radius + offset * (noise * radius));
    }
    return text;
}

// Reads the file and counts the surfels whose normal agrees with outward(surfel).
template <typename Outward>
void readAndOrient(benchmark::State& state, const QString& path, Outward outward)
{
    ScanCodec codec;
    double share = 0;
    for (auto _ : state)
    {
        if (!codec.readFromFile(path, false))
        {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        SurfelCollection* surfels = Scene::getInstance()->getActiveObject()->getSurfelCollection();
        unsigned int agreeing = 0;
        unsigned int index = 0;
        for (SurfelInterface* s = surfels->getFirstSurfel(); s != nullptr;
             s = surfels->getNextSurfel(), ++index)
        {
            agreeing += Vector3D::dotProduct(outward(s, index), s->getNormal()) > 0.0f ? 1 : 0;
        }
        share = 100.0 * agreeing / surfels->getNofSurfels();
        Scene::getInstance()->reset(false, false);
        state.ResumeTiming();
    }
    state.counters["outward_percent"] = share;
}

} // namespace

static void OrientNoisySphere(benchmark::State& state)
{
    const QString path = writeText("noisy.xyz", noisySphere(21000, 0.04f));
    readAndOrient(state, path,
                  [](SurfelInterface* s, unsigned int) { return s->getPosition() - noisyCentre; });
}
BENCHMARK(OrientNoisySphere)->Unit(benchmark::kMillisecond);

// The million points of a noisy sphere: the neighbourhoods grow with the noise.
static void ReadNoisyMillionWithoutNormals(benchmark::State& state)
{
    const QString path = writeText("noisy-million.xyz", noisySphere(million, 0.04f));
    readAndOrient(state, path,
                  [](SurfelInterface* s, unsigned int) { return s->getPosition() - noisyCentre; });
}
BENCHMARK(ReadNoisyMillionWithoutNormals)->Unit(benchmark::kMillisecond)->Iterations(1);

// The bunny's vertices without their normals; agreeing means agreeing with the scan's own.
static void OrientBunnyVertices(benchmark::State& state)
{
    QFile file(QStringLiteral(TESSALY_BUNNY_PLY));
    if (!file.open(QIODevice::ReadOnly))
    {
        state.SkipWithError("the bunny was not built (scripts/install-deps installs it)");
        return;
    }
    const QByteArray bytes = file.readAll();
    PlyHeader header;
    ScanPoints points;
    QString error;
    if (!header.parse(bytes, bytes.size()) ||
        !PlyPointReader::read(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(),
                              header, points, nullptr, ScanProgress(QString(), 0, 1), &error) ||
        !points.hasNormals())
    {
        state.SkipWithError("the bunny does not read");
        return;
    }
    QByteArray text;
    std::vector<Vector3D> normals;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const float* p = points.point(i);
        text += xyzLine(Vector3D(p[ScanPoints::X], p[ScanPoints::Y], p[ScanPoints::Z]));
        normals.emplace_back(p[ScanPoints::NormalX], p[ScanPoints::NormalY],
                             p[ScanPoints::NormalZ]);
    }
    const QString path = writeText("bunny.xyz", text);
    readAndOrient(state, path, [&normals](SurfelInterface*, unsigned int i) { return normals[i]; });
}
BENCHMARK(OrientBunnyVertices)->Unit(benchmark::kMillisecond);

// 200,000 points at one place read in about the time of 200,000 distinct ones.
static void ReadPointsAtOnePlace(benchmark::State& state)
{
    // The distinct points lie on a sphere, as a scan's do.
    const QByteArray text = state.range(0) == 0 ? [] {
        QByteArray same;
        for (int i = 0; i < 200000; ++i)
        {
            same += xyzLine(noisyCentre);
        }
        return same;
    }()
                                                : noisySphere(200000, 0.0f);
    const QString path = writeText("places.xyz", text);
    ScanCodec codec;
    for (auto _ : state)
    {
        if (!codec.readFromFile(path, false))
        {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        Scene::getInstance()->reset(false, false);
        state.ResumeTiming();
    }
    state.SetLabel(state.range(0) == 0 ? "one place" : "distinct places");
}
BENCHMARK(ReadPointsAtOnePlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
