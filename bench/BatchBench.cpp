// The command line against the window doing the same work: converting a million-point binary PLY
// with normals to a surfel list and back, and a picture of it at 1024 x 1024, each run of the
// program as a whole process (start-up, plug-ins, reading, writing); also the bunny scan of the
// runnable tree. The window's figures are the open (and, for the picture, one frame) and the
// save through the same format plug-ins.
#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "TessalyWindow.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// Also the count written into the PLY header, so getFiles has to produce exactly this many points.
const int million = 1000000;
const QString all = QStringLiteral("All supported files (*.*)");
// The window conversions pass surfelList or scans to the plug-in manager to find the format they
// write with; where it gives no plug-in, the benchmark ends with an error.
const QString surfelList = QStringLiteral("Surfel List File (*.slf)");
const QString scans = QStringLiteral("Scans and Meshes (*.ply *.pcd *.xyz *.obj *.off *.stl)");
const QString bunny = QStringLiteral(TESSALY_RUNTIME_DIR "/Models/Bunny.tly");

// Runs the program to its end and tells whether it succeeded. False covers a program that does not
// start, one still running after 600000 ms (ten minutes), a crash and an exit code other than 0;
// the exit status is tested first because the code means nothing after a crash.
bool runTessaly(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(TESSALY_RUNTIME_DIR "/tessaly"));
    process.setArguments(arguments);
    // The program's progress and results are not the benchmark's.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

struct Files
{
    // Must stay the first member: the initialisers below call it, and members are initialised in
    // the order of their declaration.
    QTemporaryDir dir;
    QString ply = dir.filePath("million.ply");
    QString slf = dir.filePath("million.slf");
    QString tly = dir.filePath("million.tly");
};

// A shuffled torus of a million points with normals, off the origin at an odd scale, as a binary
// PLY of positions and normals; radii are estimated when it is read.
Files& getFiles()
{
    // Made on the first call and shared by the later ones. The benchmarks call this before their
    // timed loops, so the generation and the two conversions below stay out of the figures.
    static Files* files = nullptr;
    if (files != nullptr)
    {
        return *files;
    }
    files = new Files();
    const float pi = 3.14159265f;
    // 1000000 / 2000 gives 500 points around the tube for each of the 2000 steps along the ring.
    // The division has to leave no remainder, or fewer points would be written than the header
    // announces.
    const int along = 2000, around = million / along;
    const float major = 0.37f, minor = 0.12f;
    std::vector<std::array<float, 6>> points;
    points.reserve(million);
    for (int i = 0; i < along; ++i)
    {
        const float u = 2.0f * pi * static_cast<float>(i) / along;
        for (int j = 0; j < around; ++j)
        {
            // Odd rings are turned by half a step, so neighbouring rings are staggered: for i = 1
            // and j = 0, v is 2 pi * 0.5 / 500, about 0.0063.
            const float v = 2.0f * pi * (static_cast<float>(j) + 0.5f * (i % 2)) / around;
            // Already of unit length, as the squares add up to cos²v + sin²v, so it serves both as
            // the normal and as the direction from the tube's centre line. With u = v = 0 it is
            // (1, 0, 0) and x becomes -41.3 + 0.37 + 0.12 = -40.81.
            const float n[3] = {std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v)};
            points.push_back({-41.3f + std::cos(u) * major + n[0] * minor,
                              17.9f + std::sin(u) * major + n[1] * minor, 1203.25f + n[2] * minor,
                              n[0], n[1], n[2]});
        }
    }
    // The fixed seed repeats the same order from run to run with the same standard library, so
    // figures stay comparable.
    std::shuffle(points.begin(), points.end(), std::mt19937(7));
    QFile file(files->ply);
    if (file.open(QIODevice::WriteOnly))
    {
        file.write("ply\nformat binary_little_endian 1.0\nelement vertex " +
                   QByteArray::number(million) +
                   "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
                   "property float ny\nproperty float nz\nend_header\n");
        QDataStream stream(&file);
        stream.setByteOrder(QDataStream::LittleEndian);
        // A QDataStream writes big-endian by default and floats as eight bytes; both settings are
        // needed to match the header, which gives six four-byte floats, 24 bytes, per vertex.
        stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
        for (const auto& p : points)
        {
            stream << p[0] << p[1] << p[2] << p[3] << p[4] << p[5];
        }
    }
    // Flushes what is still buffered; the processes started next read the file from disk.
    file.close();
    runTessaly({"--convert", files->ply, files->slf});
    runTessaly({"--convert", files->ply, files->tly});
    return *files;
}

// The one window shared by the window benchmarks, made on first use and never shown here; a
// QApplication must exist by then. A window that failed to start up is kept, so later calls return
// null as well instead of trying again.
TessalyWindow* getWindow()
{
    static std::unique_ptr<TessalyWindow> window;
    if (!window)
    {
        Configuration* configuration = Configuration::getInstance();
        // Set before the window is made, because its constructor does the whole start-up.
        configuration->setRendererPluginDirectory(TESSALY_RUNTIME_DIR "/Renderers");
        configuration->setFileFormatPluginDirectory(TESSALY_RUNTIME_DIR "/FileFormatPlugins");
        window = std::make_unique<TessalyWindow>();
    }
    return window->isStartedUp() ? window.get() : nullptr;
}

void convertInBatch(benchmark::State& state, const QString& in, const QString& out)
{
    for (auto _ : state)
    {
        if (!runTessaly({"--convert", in, out}))
        {
            // SkipWithError does not leave the loop by itself, hence the return here and in the
            // loops below.
            state.SkipWithError("the conversion failed");
            return;
        }
    }
}

void convertInWindow(benchmark::State& state, const QString& in, const QString& out,
                     const QString& filter)
{
    TessalyWindow* window = getWindow();
    if (window == nullptr)
    {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
    {
        window->setCurrentFileFilter(all);
        window->load(in);
        FileFormatPluginInterface* format =
            FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
        // load returns nothing, so an object in the scene is the sign that the file was opened.
        // The order matters: the format is tested for null before it writes, and the writing
        // itself is part of the timed work.
        if (Scene::getInstance()->getNofObjects() == 0 || format == nullptr ||
            !format->writeToFile(out, false))
        {
            state.SkipWithError("open or save failed");
            return;
        }
    }
}

void renderInBatch(benchmark::State& state, const QString& in, const QString& picture)
{
    for (auto _ : state)
    {
        if (!runTessaly({"--render", in, "-o", picture, "--size", "1024x1024"}))
        {
            state.SkipWithError("the picture failed");
            return;
        }
    }
}

void renderInWindow(benchmark::State& state, const QString& in)
{
    TessalyWindow* window = getWindow();
    if (window == nullptr)
    {
        state.SkipWithError("no window");
        return;
    }
    const QSize size(1024, 1024);
    // Widget and configuration get the size of the batch picture, before the timing starts.
    RendererManager::getInstance()->getMainRenderer()->getRendererWidget()->setFixedSize(size);
    Configuration::getInstance()->setViewPortSize(size);
    for (auto _ : state)
    {
        window->setCurrentFileFilter(all);
        window->load(in);
        // Draws the frame inside the timed loop. No picture file is written here, while the batch
        // run also has to store its own.
        RendererManager::getInstance()->renderPendingFrame();
        if (Scene::getInstance()->getNofObjects() == 0)
        {
            state.SkipWithError("open failed");
            return;
        }
    }
}

} // namespace

// The macro below registers each of these functions twice, and batch chooses the side that is
// measured.
static void ConvertPlyToSlf(benchmark::State& state, bool batch)
{
    Files& files = getFiles();
    const QString out = files.dir.filePath("out.slf");
    batch ? convertInBatch(state, files.ply, out)
          : convertInWindow(state, files.ply, out, surfelList);
}
static void ConvertSlfToPly(benchmark::State& state, bool batch)
{
    Files& files = getFiles();
    const QString out = files.dir.filePath("out.ply");
    batch ? convertInBatch(state, files.slf, out) : convertInWindow(state, files.slf, out, scans);
}
static void RenderPly1024(benchmark::State& state, bool batch)
{
    Files& files = getFiles();
    batch ? renderInBatch(state, files.ply, files.dir.filePath("picture.png"))
          : renderInWindow(state, files.ply);
}
// The same surfels with their radii, in the program's own scene format.
static void RenderTly1024(benchmark::State& state, bool batch)
{
    // Set against RenderPly1024, this shows what changes when the radii come from the file instead
    // of being estimated.
    Files& files = getFiles();
    batch ? renderInBatch(state, files.tly, files.dir.filePath("picture.png"))
          : renderInWindow(state, files.tly);
}
static void ConvertBunnyToSlf(benchmark::State& state, bool batch)
{
    if (!QFile::exists(bunny))
    {
        state.SkipWithError("Models/Bunny.tly was not made");
        return;
    }
    // Only the directory is needed, but getFiles also makes the million-point files if no earlier
    // benchmark has.
    const QString out = getFiles().dir.filePath("bunny.slf");
    batch ? convertInBatch(state, bunny, out) : convertInWindow(state, bunny, out, surfelList);
}
static void RenderBunny1024(benchmark::State& state, bool batch)
{
    if (!QFile::exists(bunny))
    {
        state.SkipWithError("Models/Bunny.tly was not made");
        return;
    }
    batch ? renderInBatch(state, bunny, getFiles().dir.filePath("bunny.png"))
          : renderInWindow(state, bunny);
}

// Registers name/batch and name/window with three iterations each. Real time is needed because the
// batch work happens in a child process, whose processor time is not counted for this one. The
// last statement has no semicolon; the use supplies it.
#define BATCH_AND_WINDOW(name)                                                                     \
    BENCHMARK_CAPTURE(name, batch, true)                                                           \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(3)                                                                            \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(name, window, false)                                                         \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(3)                                                                            \
        ->UseRealTime()

BATCH_AND_WINDOW(ConvertPlyToSlf);
BATCH_AND_WINDOW(ConvertSlfToPly);
BATCH_AND_WINDOW(RenderPly1024);
BATCH_AND_WINDOW(RenderTly1024);
BATCH_AND_WINDOW(ConvertBunnyToSlf);
BATCH_AND_WINDOW(RenderBunny1024);
