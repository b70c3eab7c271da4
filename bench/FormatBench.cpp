// Reading and writing a million surfels in the scene, surfel list and pnx formats, against one
// plain read and one plain write of the same bytes; then the Stanford bunny scan, and the size
// and the largest normal error of each pnx normal compression.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "BenchSurfels.h"
#include "PnxCodec.h"
#include "StatusBar.h"
#include "Surfel1.h"
#include "SurfelListCodec.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

// The size of the sphere and the item count reported for each pass over its files. The two must
// stay equal, or the surfels per second come out wrong.
const int million = 1000000;

struct Files
{
    // Declared before the paths because members are initialised in order and each path is made
    // from this directory.
    QTemporaryDir dir;
    QString surfelList = dir.filePath("million.slf");
    QString scene = dir.filePath("million.tly");
    QString pnx = dir.filePath("million.pnx");
    QString plain = dir.filePath("plain.bin");
};

// A closed sphere of a million surfels, shuffled and off the origin, with every attribute of
// the surfel class set.
void fillScene()
{
    // Starts from a fresh scene, so that a call after a benchmark has loaded or emptied it leaves
    // just the sphere. Pointers into the old scene must not be used after this.
    Scene::destroyInstance();
    const BenchCloud cloud = benchSphereCloud(million);
    Object* object = new Object(QStringLiteral("million"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    int i = 0;
    for (const BenchSurfel& b : cloud.surfels)
    {
        SurfelInterface* surfel = collection->addSurfel(false);
        surfel->setPosition(Vector3D(b.position[0], b.position[1], b.position[2]));
        surfel->setNormal(Vector3D(b.normal[0], b.normal[1], b.normal[2]));
        surfel->setDiffuseColor(b.colour);
        // Flips the three colour channels and leaves alpha alone: 0xff102030 becomes 0xffefdfcf,
        // so the specular colour differs from the diffuse one in every channel.
        surfel->setSpecularColor(b.colour ^ 0x00ffffffu);
        surfel->setRadius(b.radius);
        // The ambient coefficient runs through 0.00 to 0.99 and the shininess through 0 to 59.
        // Their periods of 100 and 60 make the pair repeat after 300 surfels; surfel 250 gets 0.50
        // and 10.
        surfel->setAmbientCoefficient(0.01f * static_cast<float>(i % 100));
        surfel->setShininess(static_cast<float>(i % 60));
        ++i;
    }
    Scene::getInstance()->addObject(object, true, false);
}

// The scene of a million surfels and the files of it, made once.
Files& getFiles()
{
    // The first call fills the scene and then writes it in the three formats, so the order
    // matters. Later calls return the paths without touching the scene, which is why a benchmark
    // that replaces the scene has to call fillScene() when it ends.
    static Files* files = nullptr;
    if (files == nullptr)
    {
        files = new Files();
        fillScene();
        SurfelListCodec().writeToFile(files->surfelList, false);
        TlyCodec().writeToFile(files->scene, false);
        PnxCodec().writeToFile(files->pnx, false);
    }
    return *files;
}

// The whole file in one read, or an empty array if it can't be opened. The buffer is left
// uninitialised so that no time goes into clearing bytes that are about to be overwritten.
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

// Times the codec's read alone: the scene is reset between passes with the clock stopped. The
// caller gets the path from getFiles() before the loop starts, so making the files isn't timed
// either.
void read(benchmark::State& state, FileFormatPluginInterface* codec, const QString& path)
{
    for (auto _ : state)
    {
        if (!codec->readFromFile(path, false))
        {
            // SkipWithError() doesn't leave a range-based loop by itself, so the break is needed.
            state.SkipWithError("read failed");
            break;
        }
        state.PauseTiming();
        Scene::getInstance()->reset(false, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
    // The loop leaves the scene reset, while the write benchmarks store whatever the scene holds,
    // so the sphere is put back.
    fillScene();
}

// Writes the current scene, which must be the sphere for the item count to hold. The target is the
// same file that the read benchmarks load, and it is overwritten in each pass.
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
        // Using the size keeps the compiler from dropping the read as unused. Opening the file and
        // allocating the buffer are part of the time.
        benchmark::DoNotOptimize(plainRead(path).size());
    }
    state.SetItemsProcessed(state.iterations() * million);
    state.SetBytesProcessed(state.iterations() * QFile(path).size());
}

void plainWriteOf(benchmark::State& state, const QString& path)
{
    // Loaded before the loop, so that just the write is timed. The bytes go to a separate file,
    // which leaves the codec's own file as it was.
    const QByteArray bytes = plainRead(path);
    const QString target = getFiles().plain;
    for (auto _ : state)
    {
        // Made anew in each pass, so its destructor flushes and closes the file within the
        // measured time.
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

// The scene file of the bunny scan that the build makes.
const QString& getBunnyScene()
{
    static const QString path = QStringLiteral(TESSALY_RUNTIME_DIR "/Models/Bunny.tly");
    return path;
}

// A round trip of the bunny through a format: the read and the write, one after the other.
void bunnyRoundTrip(benchmark::State& state, FileFormatPluginInterface* codec,
                    const QString& suffix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bunny.") + suffix);
    // Evaluated from left to right: the bunny must be in the scene before the codec can write the
    // file that the first pass of the loop reads.
    if (!QFile::exists(getBunnyScene()) || !TlyCodec().readFromFile(getBunnyScene(), false) ||
        !codec->writeToFile(path, false))
    {
        state.SkipWithError("Models/Bunny.tly is missing; build the BunnyScene target");
        return;
    }
    const unsigned int surfels = Scene::getInstance()->getNofSurfels();
    for (auto _ : state)
    {
        // Each pass writes back what it has just read, so the next pass starts from this one's
        // output. A failed read skips the write.
        if (!codec->readFromFile(path, false) || !codec->writeToFile(path, false))
        {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    // A surfel counts once per round trip, although it is both read and written.
    state.SetItemsProcessed(state.iterations() * surfels);
    state.counters["surfels"] = surfels;
    state.counters["file_bytes"] = static_cast<double>(QFile(path).size());
    fillScene();
}

// The angle in radians, from 0 to pi, as the arc tangent of the cross product's length over the
// dot product. The lengths of the vectors cancel out, so normals that aren't quite unit length do
// no harm. An arc cosine would turn a length error of 1e-7 into an angle of about 4.5e-4. A zero
// vector gives 0.
double angleBetween(const Vector3D& a, const Vector3D& b)
{
    const double cx = static_cast<double>(a.y) * b.z - static_cast<double>(a.z) * b.y;
    const double cy = static_cast<double>(a.z) * b.x - static_cast<double>(a.x) * b.z;
    const double cz = static_cast<double>(a.x) * b.y - static_cast<double>(a.y) * b.x;
    const double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                       static_cast<double>(a.z) * b.z;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot);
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
static void ReadPnx(benchmark::State& state)
{
    PnxCodec codec;
    read(state, &codec, getFiles().pnx);
}
static void PlainReadPnx(benchmark::State& state)
{
    plainReadOf(state, getFiles().pnx);
}
static void WritePnx(benchmark::State& state)
{
    PnxCodec codec;
    write(state, &codec, getFiles().pnx);
}
static void PlainWritePnx(benchmark::State& state)
{
    plainWriteOf(state, getFiles().pnx);
}

// The file size and the largest normal error of a normal compression (0, 2 or 3), over the
// million normals; the time is that of one write and one read.
static void PnxCompression(benchmark::State& state)
{
    // Called for its effect on the scene: the first call fills it with the sphere that is copied
    // below.
    getFiles();
    PnxCodec codec;
    codec.setNormalCompression(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath("compressed.pnx");
    double largest = 0;
    for (auto _ : state)
    {
        // Keeps the normals from before the round trip, since the read puts the compressed ones in
        // the scene's active object.
        std::unique_ptr<Object> original(Scene::getInstance()->getActiveObject()->copy());
        if (!codec.writeToFile(path, false) || !codec.readFromFile(path, false))
        {
            state.SkipWithError("round trip failed");
            break;
        }
        state.PauseTiming();
        SurfelCollection* before = original->getSurfelCollection();
        SurfelCollection* after = Scene::getInstance()->getActiveObject()->getSurfelCollection();
        SurfelInterface* b = before->getFirstSurfel();
        // Pairs the surfels by their place in the two lists, which relies on the format keeping
        // their order. Each collection holds its own cursor, so nothing else may walk either of
        // them during the loop. It stops at the end of the shorter list.
        for (SurfelInterface* a = after->getFirstSurfel(); a != nullptr && b != nullptr;
             a = after->getNextSurfel(), b = before->getNextSurfel())
        {
            largest = std::max(largest, angleBetween(a->getNormal(), b->getNormal()));
        }
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(QFile(path).size());
    state.counters["largest_normal_error_degrees"] = largest * 180.0 / M_PI;
    fillScene();
}

static void BunnySurfelListRoundTrip(benchmark::State& state)
{
    SurfelListCodec codec;
    // The suffix just names the temporary file; the codec object decides the format.
    bunnyRoundTrip(state, &codec, QStringLiteral("slf"));
}
static void BunnyPnxRoundTrip(benchmark::State& state)
{
    PnxCodec codec;
    bunnyRoundTrip(state, &codec, QStringLiteral("pnx"));
}

BENCHMARK(ReadSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteSurfelList)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWriteTlyScene)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPnx)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadPnx)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePnx)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainWritePnx)->Unit(benchmark::kMillisecond);
// One pass per compression, because a second would start from normals that are already compressed
// and would measure its error against those. The fillScene() at the end gives the next compression
// the full normals again.
BENCHMARK(PnxCompression)->Arg(0)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BunnySurfelListRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BunnyPnxRoundTrip)->Unit(benchmark::kMillisecond);
