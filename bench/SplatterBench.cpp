// Frames of the Splatter renderer on a million surfels in arbitrary order, as a scan delivers
// them: a generated sphere, the real scan that TESSALY_BENCH_CLOUD names (made by
// bench_make_scan) and any scene that TESSALY_BENCH_SCAN names. Each is drawn on 1, 2, 4, 8 and
// all cores, the threads pinned to that many cores, and splat by splat, at 512 and 1024 pixels;
// a frame is the median over several views. At the end a table gives the medians beside those of
// the OpenGL point viewer (bench_mesa_points, run next to this program) with one thread and with
// all of them. TESSALY_BENCH_PICTURES names a folder for the last picture of every run,
// TESSALY_BENCH_FRAMES sets the frames of a run (for profiles), TESSALY_BENCH_MESA=0 leaves the
// point viewer out.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <time.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchObject.h"
#include "BenchSurfels.h"
#include "Splatter.h"
#include "TlyCodec.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/WorkerPool.h"

namespace
{

const int views = 6;
const int sizes[] = {512, 1024};

int framesPerRun()
{
    bool given = false;
    const int frames = qEnvironmentVariableIntValue("TESSALY_BENCH_FRAMES", &given);
    return given && frames > 0 ? frames : 4 * views;
}

// Seconds of processor time of all the process's threads so far.
double processSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The cores this process may run on when it starts.
cpu_set_t allowedCores;

int allowedCoreCount()
{
    return CPU_COUNT(&allowedCores);
}

// Every thread of the process, the pool's included, may run only on the first count of the
// allowed cores, as under taskset.
void pinToCores(int count)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
    {
        if (CPU_ISSET(cpu, &allowedCores))
        {
            CPU_SET(cpu, &set);
            ++taken;
        }
    }
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        sched_setaffinity(task.toInt(), sizeof set, &set);
    }
}

void application()
{
    static int argc = 1;
    static char name[] = "bench_splatter";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
}

// The centroid, the distance from it within which 95 % of the surfels lie, so that a few stray
// points of a scan do not shrink the model in the picture, and the side most normals face.
BenchBounds benchBoundsOf(SurfelCollection* collection)
{
    double sum[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
    const double n = std::max(1u, collection->getNofSurfels());
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        sum[0] += s->getPosition().x;
        sum[1] += s->getPosition().y;
        sum[2] += s->getPosition().z;
        normal[0] += s->getNormal().x;
        normal[1] += s->getNormal().y;
        normal[2] += s->getNormal().z;
    }
    const Vector3D front = Vector3D(static_cast<float>(normal[0]), static_cast<float>(normal[1]),
                                    static_cast<float>(normal[2]))
                               .normalized();
    BenchBounds bounds = {{static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
                           static_cast<float>(sum[2] / n)},
                          0.0f,
                          {front.x, front.y, front.z}};
    const Vector3D centre(bounds.centre[0], bounds.centre[1], bounds.centre[2]);
    std::vector<float> distances;
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        distances.push_back((s->getPosition() - centre).getLength());
    }
    if (!distances.empty())
    {
        const size_t k = distances.size() * 95 / 100;
        std::nth_element(distances.begin(), distances.begin() + k, distances.end());
        bounds.radius = distances[k];
    }
    return bounds;
}

struct Model
{
    std::unique_ptr<Object> object;
    BenchBounds bounds;
};

Model* sphereModel()
{
    static Model model;
    if (!model.object)
    {
        const BenchCloud cloud = benchSphereCloud(1000000);
        model.object.reset(benchObjectOf(cloud, "cloud"));
        model.bounds = cloud.bounds;
    }
    return &model;
}

// The scan that TESSALY_BENCH_CLOUD names, or null.
Model* cloudModel()
{
    static Model model;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        BenchCloud cloud;
        const QByteArray path = qgetenv("TESSALY_BENCH_CLOUD");
        if (!path.isEmpty() && benchReadCloud(path.constData(), &cloud))
        {
            model.object.reset(benchObjectOf(cloud, "cloud"));
            model.bounds = cloud.bounds;
        }
    }
    return model.object ? &model : nullptr;
}

// The scene that TESSALY_BENCH_SCAN names (its first object), or null.
Model* sceneModel()
{
    static Model model;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        const QString path = qEnvironmentVariable("TESSALY_BENCH_SCAN");
        Scene* scene = Scene::getInstance();
        if (!path.isEmpty() && TlyCodec().readFromFile(path, false) && scene->getNofObjects() > 0)
        {
            Object* object = scene->getFirstObject();
            scene->setAutoDelete(false);
            scene->removeObject(object, false);
            model.object.reset(object);
            model.bounds = benchBoundsOf(object->getSurfelCollection());
        }
    }
    return model.object ? &model : nullptr;
}

// Median frame times in ms, by model, pixels and cores (0: splat by splat).
std::map<std::string, std::map<std::pair<int, int>, double>> medians;
std::map<std::string, double> surfelCounts;
std::map<std::string, std::map<int, double>> coverage;
// Processor time of all threads per frame in ms, by model, pixels and cores.
std::map<std::string, std::map<std::pair<int, int>, double>> processorTimes;

// A figure of the table, or a dash where there is none.
void printCell(double figure, const char* unit = "")
{
    if (std::isnan(figure))
    {
        std::printf(" — |");
    }
    else
    {
        std::printf(" %.1f%s |", figure, unit);
    }
}

// Renders model views one after the other; args: pixels, cores (0: splat by splat on one).
void renderViews(benchmark::State& state, const std::string& name, Model* (*load)())
{
    application();
    Model* model = load();
    if (model == nullptr)
    {
        state.SkipWithError("no model: see the environment variables at the top");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    const int cores = static_cast<int>(state.range(1));
    pinToCores(std::max(cores, 1));
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(false);
    scene->addObject(model->object.get(), true, false);
    Splatter splatter;
    splatter.initialize(false, nullptr);
    splatter.setViewPortSize(QSize(size, size));
    splatter.setViewFrustum({30.0f, 1.0f, 1.0f, 100000.0f});
    splatter.setTilingEnabled(cores > 0);
    static_cast<SplatterConfiguration*>(splatter.getRendererConfiguration())
        ->setThreadCount(std::max(cores, 1));
    float sceneViews[views][16];
    for (int v = 0; v < views; ++v)
    {
        benchViewMatrix(model->bounds, v, views, sceneViews[v]);
    }
    // The first frame of each view fills the renderer's copy of the surfels and its buffers.
    for (int v = 0; v < views; ++v)
    {
        splatter.setSceneView(sceneViews[v]);
        splatter.renderFrame(10, true);
    }
    std::vector<double> frames;
    int view = 0;
    // Processor time of all threads: on a shared machine it tells work from waiting for a core.
    const double processStart = processSeconds();
    for (auto _ : state)
    {
        splatter.setSceneView(sceneViews[view]);
        view = (view + 1) % views;
        const auto start = std::chrono::steady_clock::now();
        splatter.renderFrame(10, true);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count());
    }
    const double processPerFrame = (processSeconds() - processStart) / frames.size();
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    const double median = frames[frames.size() / 2];
    const double surfels = model->object->getSurfelCollection()->getNofSurfels();
    const QSize pictureSize = splatter.getFrameBuffer()->getSize();
    double covered = 0;
    for (int y = 0; y < pictureSize.height(); ++y)
    {
        for (int x = 0; x < pictureSize.width(); ++x)
        {
            covered += splatter.getFrameBuffer()->isPixelCovered(x, y);
        }
    }
    state.counters["covered_%"] = 100.0 * covered / (static_cast<double>(size) * size);
    state.counters["median_ms"] = median * 1e3;
    state.counters["all_threads_cpu_ms"] = processPerFrame * 1e3;
    state.counters["Msplats/s"] = surfels / median / 1e6;
    state.counters["cores"] = cores;
    state.counters["surfels"] = surfels;
    // To see what was drawn: TESSALY_BENCH_PICTURES names a folder for the last frame of a run.
    const QString pictures = qEnvironmentVariable("TESSALY_BENCH_PICTURES");
    if (!pictures.isEmpty())
    {
        splatter.getRenderedImage().save(QDir(pictures).filePath(
            QStringLiteral("%1-%2-%3.png").arg(QString::fromStdString(name)).arg(size).arg(cores)));
    }
    medians[name][{size, cores}] = median * 1e3;
    processorTimes[name][{size, cores}] = processPerFrame * 1e3;
    surfelCounts[name] = surfels;
    coverage[name][size] = state.counters["covered_%"];
    splatter.initialize(false, nullptr);
    scene->removeObject(model->object.get(), false);
    pinToCores(allowedCoreCount());
}

std::vector<int> coreCounts()
{
    std::vector<int> counts;
    for (int cores : {1, 2, 4, 8})
    {
        if (cores < allowedCoreCount())
        {
            counts.push_back(cores);
        }
    }
    counts.push_back(allowedCoreCount());
    return counts;
}

void registerModel(const char* name, Model* (*load)(), bool splatBySplat)
{
    benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(
        name, [name, load](benchmark::State& state) { renderViews(state, name, load); });
    for (int size : sizes)
    {
        for (int cores : coreCounts())
        {
            benchmark->Args({size, cores});
        }
        if (splatBySplat)
        {
            benchmark->Args({size, 0});
        }
    }
    benchmark->ArgNames({"pixels", "cores"})
        ->Iterations(framesPerRun())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// addToFrame of 1000 neighbouring surfels into the frame of the sphere; each is taken out again
// outside the timing.
void addThousandSurfels(benchmark::State& state)
{
    application();
    Model* model = sphereModel();
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(false);
    scene->addObject(model->object.get(), true, false);
    Splatter splatter;
    splatter.initialize(false, nullptr);
    splatter.setViewPortSize(
        QSize(static_cast<int>(state.range(0)), static_cast<int>(state.range(0))));
    splatter.setViewFrustum({30.0f, 1.0f, 1.0f, 100000.0f});
    float view[16];
    benchViewMatrix(model->bounds, 0, views, view);
    splatter.setSceneView(view);
    splatter.renderFrame(10, true);
    // The thousand surfels nearest to the middle of the picture, in collection order.
    QVector<SurfelInterface*> patch;
    const FrameBufferInterface* frameBuffer = splatter.getFrameBuffer();
    splatter.renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::VISIBLE_SURFELS, true);
    const int middle = static_cast<int>(state.range(0)) / 2;
    for (int r = 0; patch.size() < 1000 && r < middle; ++r)
    {
        for (int x = middle - r; x <= middle + r && patch.size() < 1000; ++x)
        {
            const QVector<SurfelInterface*>* list = nullptr;
            unsigned int count = 0;
            frameBuffer->getVisibleSurfels(x, middle + r, &list, &count);
            for (unsigned int i = 0; i < count && patch.size() < 1000; ++i)
            {
                if (!patch.contains(list->at(i)))
                {
                    patch.append(list->at(i));
                }
            }
        }
    }
    for (auto _ : state)
    {
        splatter.addToFrame(&patch, patch.size(), 10, false);
        state.PauseTiming();
        splatter.subtractFromFrame(&patch, patch.size(), 10, false);
        state.ResumeTiming();
    }
    splatter.initialize(false, nullptr);
    scene->removeObject(model->object.get(), false);
}

// A frame after a surfel changed, as during a brush stroke: the renderer reads the whole
// collection again; on all cores at 1024 x 1024, the scan if there is one, else the sphere.
void frameAfterAChange(benchmark::State& state)
{
    application();
    Model* model = cloudModel() != nullptr ? cloudModel() : sphereModel();
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(false);
    scene->addObject(model->object.get(), true, false);
    Splatter splatter;
    splatter.initialize(false, nullptr);
    splatter.setViewPortSize(QSize(1024, 1024));
    splatter.setViewFrustum({30.0f, 1.0f, 1.0f, 100000.0f});
    float view[16];
    benchViewMatrix(model->bounds, 0, views, view);
    splatter.setSceneView(view);
    splatter.renderFrame(10, true);
    SurfelInterface* surfel = model->object->getSurfelCollection()->getFirstSurfel();
    const QRgb colour = surfel->getDiffuseColor();
    std::vector<double> frames;
    for (auto _ : state)
    {
        surfel->setDiffuseColor(frames.size() % 2 == 0 ? colour ^ 0x10u : colour);
        const auto start = std::chrono::steady_clock::now();
        splatter.renderFrame(10, true);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        frames.push_back(elapsed.count());
    }
    surfel->setDiffuseColor(colour);
    std::nth_element(frames.begin(), frames.begin() + frames.size() / 2, frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2] * 1e3;
    state.counters["surfels"] = model->object->getSurfelCollection()->getNofSurfels();
    splatter.initialize(false, nullptr);
    scene->removeObject(model->object.get(), false);
}

// The OpenGL point viewer's medians of one model by pixels, with LP_NUM_THREADS=threads, or
// nothing when the viewer is not there or cannot draw.
std::map<int, double> mesaMedians(const QString& benchmark, int threads)
{
    std::map<int, double> result;
    const QString viewer =
        QFileInfo(QCoreApplication::applicationFilePath()).dir().filePath("bench_mesa_points");
    if (!QFileInfo(viewer).isExecutable())
    {
        return result;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LP_NUM_THREADS"), QString::number(threads));
    process.setProcessEnvironment(environment);
    process.start(viewer, {QStringLiteral("--benchmark_format=json"),
                           QStringLiteral("--benchmark_filter=^%1/").arg(benchmark)});
    if (!process.waitForFinished(600000))
    {
        process.kill();
        return result;
    }
    const QJsonArray runs =
        QJsonDocument::fromJson(process.readAllStandardOutput()).object()["benchmarks"].toArray();
    for (const QJsonValue& run : runs)
    {
        const QJsonObject object = run.toObject();
        if (!object.contains(QStringLiteral("median_ms")))
        {
            continue;
        }
        const int pixels = object["name"].toString().section('/', 1, 1).section(':', -1).toInt();
        result[pixels] = object["median_ms"].toDouble();
    }
    return result;
}

// The table of every model drawn, with the point viewer's figures of the same run.
void printTables()
{
    const std::map<std::string, QString> mesaNames = {{"RenderShuffledSphere", "DrawSphere"},
                                                      {"RenderScanCloud", "DrawScanCloud"}};
    const int all = allowedCoreCount();
    for (const auto& [name, byCase] : medians)
    {
        std::map<int, double> mesaOne;
        std::map<int, double> mesaAll;
        const auto mesa = mesaNames.find(name);
        if (mesa != mesaNames.end() && qgetenv("TESSALY_BENCH_MESA") != "0")
        {
            mesaOne = mesaMedians(mesa->second, 1);
            mesaAll = mesaMedians(mesa->second, all);
        }
        std::printf("\n%s: %.0f surfels, median ms per frame over %d views (%d frames)\n",
                    name.c_str(), surfelCounts[name], views, framesPerRun());
        std::printf("| cores |");
        for (int cores : coreCounts())
        {
            std::printf(" %d |", cores);
        }
        std::printf(" splat by splat | speed-up | Mesa 1 thread | Mesa %d threads | covered |\n",
                    all);
        std::printf("|---|");
        for (size_t i = 0; i < coreCounts().size() + 5; ++i)
        {
            std::printf("---|");
        }
        std::printf("\n");
        for (int size : sizes)
        {
            std::printf("| %d², ms |", size);
            const auto figure = [&](int cores)
            {
                const auto found = byCase.find({size, cores});
                return found == byCase.end() ? NAN : found->second;
            };
            for (int cores : coreCounts())
            {
                printCell(figure(cores));
            }
            const auto mesaFigure = [size](const std::map<int, double>& figures)
            {
                const auto found = figures.find(size);
                return found == figures.end() ? NAN : found->second;
            };
            printCell(figure(0));
            printCell(figure(1) / figure(all), "×");
            printCell(mesaFigure(mesaOne));
            printCell(mesaFigure(mesaAll));
            std::printf(" %.0f %% |\n", coverage[name][size]);
        }
        // On a shared machine a frame may wait for cores: the work itself hardly grows.
        for (int size : sizes)
        {
            std::printf("processor time of all threads per frame at %d², ms, by cores:", size);
            for (int cores : coreCounts())
            {
                const auto found = processorTimes[name].find({size, cores});
                if (found != processorTimes[name].end())
                {
                    std::printf(" %d: %.1f;", cores, found->second);
                }
            }
            std::printf("\n");
        }
        if (!mesaOne.empty())
        {
            const double oneCore = medians[name][{512, 1}];
            const double allCores = medians[name][{1024, all}];
            std::printf("one core against the one-thread viewer at 512²: %.2f×; all cores against "
                        "the viewer on all threads at 1024²: %.2f×\n",
                        mesaOne[512] / oneCore, mesaAll[1024] / allCores);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sched_getaffinity(0, sizeof allowedCores, &allowedCores);
    application();
    // The pool's threads exist before any pinning, so that every run pins all of them.
    WorkerPool::getInstance();
    registerModel("RenderShuffledSphere", sphereModel, true);
    if (!qEnvironmentVariableIsEmpty("TESSALY_BENCH_CLOUD"))
    {
        registerModel("RenderScanCloud", cloudModel, false);
    }
    if (!qEnvironmentVariableIsEmpty("TESSALY_BENCH_SCAN"))
    {
        registerModel("RenderScan", sceneModel, false);
    }
    benchmark::RegisterBenchmark("FrameAfterAChange", frameAfterAChange)
        ->Iterations(framesPerRun())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("AddThousandSurfels", addThousandSurfels)
        ->Arg(512)
        ->Arg(1024)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTables();
    return 0;
}
