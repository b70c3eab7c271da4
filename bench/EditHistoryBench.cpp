// What the edit history adds to a stroke that changes 100,000 surfels, what undoing and redoing
// it cost (without the picture update: no renderer is connected), and what it stores per
// changed surfel. The scene is a shuffled sphere of surfels off the origin at an odd scale, and
// a real scan from assimp-testmodels.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QUndoStack>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Surfel1.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

namespace
{

typedef SurfelInterface S;

const int sphereSurfels = 400000;
const int strokeSurfels = 100000;
const char* const scanFile = "/usr/share/assimp/models/PLY/pond.0.ply";

// A brush stroke: overlapping stamps along a path, each surfel under two of them.
struct Stroke
{
    std::vector<std::vector<S*>> stamps;
    int distinct = 0;
};

Stroke makeStroke(const std::vector<S*>& surfels, int distinct)
{
    Stroke stroke;
    stroke.distinct = distinct;
    const int stamp = 4000;
    for (int begin = -stamp / 2; begin < distinct; begin += stamp / 2)
    {
        const int from = std::max(begin, 0);
        const int to = std::min(begin + stamp, distinct);
        stroke.stamps.emplace_back(surfels.begin() + from, surfels.begin() + to);
    }
    return stroke;
}

// Surfels of an object in list order.
std::vector<S*> surfelsOf(Object* object)
{
    std::vector<S*> surfels;
    SurfelCollection* collection = object->getSurfelCollection();
    for (S* s = collection->getFirstSurfel(); s != nullptr; s = collection->getNextSurfel())
    {
        surfels.push_back(s);
    }
    return surfels;
}

Object* makeSphere()
{
    std::mt19937 random(12);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<Vector3D> points;
    points.reserve(sphereSurfels);
    while (static_cast<int>(points.size()) < sphereSurfels)
    {
        Vector3D p(uniform(random), uniform(random), uniform(random));
        const float length = p.getLength();
        if (length > 0.1f && length <= 1.0f)
        {
            points.push_back(p / length);
        }
    }
    Object* object = new Object(QStringLiteral("sphere"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const Vector3D centre(1234.5f, -876.25f, 432.125f);
    const float radius = 37.3f;
    for (const Vector3D& n : points)
    {
        S* s = collection->addSurfel(false);
        s->setPosition(centre + n * radius);
        s->setNormal(n);
        s->setRadius(0.07f);
    }
    return object;
}

// The vertices of the scan as surfels: position, normal and colour.
Object* readScan()
{
    QFile file(QString::fromLatin1(scanFile));
    if (!file.open(QIODevice::ReadOnly))
    {
        return nullptr;
    }
    int vertices = 0;
    for (QByteArray line = file.readLine().trimmed(); line != "end_header";
         line = file.readLine().trimmed())
    {
        if (line.startsWith("element vertex "))
        {
            vertices = line.mid(15).toInt();
        }
        if (file.atEnd())
        {
            return nullptr;
        }
    }
    // x y z nx ny nz as floats, red green blue as bytes, the point size as a float.
    const int record = 6 * 4 + 3 + 4;
    // The packaged file ends a few bytes short of its last vertex; the whole ones are used.
    const QByteArray data = file.read(static_cast<qint64>(vertices) * record);
    vertices = static_cast<int>(data.size() / record);
    if (vertices == 0)
    {
        return nullptr;
    }
    Object* object = new Object(QStringLiteral("pond"));
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (int i = 0; i < vertices; ++i)
    {
        const char* r = data.constData() + i * record;
        float f[6];
        std::memcpy(f, r, sizeof(f));
        const uchar* rgb = reinterpret_cast<const uchar*>(r + 24);
        S* s = collection->addSurfel(false);
        s->setPosition(Vector3D(f[0], f[1], f[2]));
        s->setNormal(Vector3D(f[3], f[4], f[5]));
        s->setDiffuseColor(qRgb(rgb[0], rgb[1], rgb[2]));
    }
    return object;
}

struct Fixture
{
    Object* sphere = nullptr;
    std::vector<S*> sphereOrder;
    Stroke sphereStroke;
    Object* scan = nullptr;
    Stroke scanStroke;
};

// Made once: the sphere's surfels in shuffled list order, and the strokes over them.
Fixture& fixture()
{
    static Fixture* made = nullptr;
    if (made == nullptr)
    {
        made = new Fixture;
        Scene* scene = Scene::getInstance();
        made->sphere = makeSphere();
        scene->addObject(made->sphere, true, false);
        std::vector<S*> surfels = surfelsOf(made->sphere);
        std::shuffle(surfels.begin(), surfels.end(), std::mt19937(5));
        made->sphereStroke = makeStroke(surfels, strokeSurfels);
        made->scan = readScan();
        if (made->scan != nullptr)
        {
            scene->addObject(made->scan, false, false);
            const std::vector<S*> all = surfelsOf(made->scan);
            made->scanStroke = makeStroke(all, static_cast<int>(all.size()));
        }
    }
    return *made;
}

void paint(const std::vector<S*>& stamp, int properties, QRgb colour)
{
    for (S* s : stamp)
    {
        if (properties & S::DIFFUSE_COLOR)
            s->setDiffuseColor(colour);
        if (properties & S::FLAGS)
            s->setFlagOn(S::SELECTION_1 | S::SELECTED, (colour & 1) != 0);
        if (properties & S::POSITION)
            s->setPosition(s->getPosition() + s->getNormal() * 0.01f);
        if (properties & S::SHININESS)
            s->setShininess(static_cast<float>(colour & 63));
    }
}

void runStroke(const Stroke& stroke, int properties, QRgb colour, bool recorded)
{
    EditHistory* history = EditHistory::getInstance();
    if (recorded)
    {
        history->beginStep(QStringLiteral("Paint Stroke"));
    }
    for (const std::vector<S*>& stamp : stroke.stamps)
    {
        if (recorded)
        {
            history->recordChanges(stamp.data(), static_cast<int>(stamp.size()), properties);
        }
        paint(stamp, properties, colour);
    }
    if (recorded)
    {
        history->endStep();
    }
}

const Stroke& strokeOf(benchmark::State& state)
{
    Fixture& f = fixture();
    if (state.range(1) == 1 && f.scan == nullptr)
    {
        state.SkipWithError("the scan of assimp-testmodels is not installed");
    }
    return state.range(1) == 1 ? f.scanStroke : f.sphereStroke;
}

} // namespace

// The stroke itself, with (range 2 = 1) and without the history; the difference is what the
// history adds. Range 0 is the properties painted, range 1 picks the sphere (0) or the scan (1).
static void PaintStroke(benchmark::State& state)
{
    const Stroke& stroke = strokeOf(state);
    const int properties = static_cast<int>(state.range(0));
    const bool recorded = state.range(2) == 1;
    EditHistory* history = EditHistory::getInstance();
    QRgb colour = 0xff102030u;
    qint64 bytes = 0;
    for (auto _ : state)
    {
        runStroke(stroke, properties, ++colour, recorded);
        state.PauseTiming();
        bytes = history->getMemoryUsage();
        history->clear();
        state.ResumeTiming();
    }
    state.counters["changed_surfels"] = stroke.distinct;
    if (recorded)
    {
        state.counters["bytes_per_surfel"] = static_cast<double>(bytes) / stroke.distinct;
    }
}
BENCHMARK(PaintStroke)
    ->ArgsProduct({{S::DIFFUSE_COLOR, S::FLAGS, S::POSITION, S::getEditablePropertyDescriptor()},
                   {0},
                   {0, 1}})
    ->ArgsProduct({{S::DIFFUSE_COLOR}, {1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Undoing and then redoing a freshly recorded stroke: the first undo also stores the new
// values.
static void UndoRedoStroke(benchmark::State& state)
{
    const Stroke& stroke = strokeOf(state);
    const int properties = static_cast<int>(state.range(0));
    EditHistory* history = EditHistory::getInstance();
    QUndoStack* stack = history->getUndoStack();
    QRgb colour = 0xff405060u;
    for (auto _ : state)
    {
        state.PauseTiming();
        history->clear();
        runStroke(stroke, properties, ++colour, true);
        state.ResumeTiming();
        stack->undo();
        stack->redo();
    }
    history->clear();
    state.counters["changed_surfels"] = stroke.distinct;
}
BENCHMARK(UndoRedoStroke)
    ->ArgsProduct({{S::DIFFUSE_COLOR, S::FLAGS, S::POSITION, S::getEditablePropertyDescriptor()},
                   {0}})
    ->Args({S::DIFFUSE_COLOR, 1})
    ->Unit(benchmark::kMillisecond);

// Cutting 100,000 surfels out of the sphere through the history, then undoing and redoing it:
// the surfels go back to their old places in the list.
static void UndoRedoRemoval(benchmark::State& state)
{
    const Stroke& stroke = fixture().sphereStroke;
    std::vector<S*> removed;
    for (const std::vector<S*>& stamp : stroke.stamps)
    {
        removed.insert(removed.end(), stamp.begin(), stamp.end());
    }
    EditHistory* history = EditHistory::getInstance();
    history->clear();
    history->removeSurfels(fixture().sphere, removed.data(), static_cast<int>(removed.size()));
    QUndoStack* stack = history->getUndoStack();
    for (auto _ : state)
    {
        stack->undo();
        stack->redo();
    }
    stack->undo();
    state.counters["bytes_per_surfel"] =
        static_cast<double>(history->getMemoryUsage()) / stroke.distinct;
    history->clear();
}
BENCHMARK(UndoRedoRemoval)->Unit(benchmark::kMillisecond);
