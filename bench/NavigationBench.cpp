// A navigation drag in the main window with the real renderer and formats of the runnable tree:
// every mouse move turns the scene and is rendered before the next one, at 800 x 800 or at
// 1024 x 1024, with the main renderer or the preview renderer. Items per second are frames per
// second, in real time: the renderer draws on several threads. The paced drag moves the mouse 60
// times a second through the event loop, as a hand does, and counts the frames drawn: one per
// move when the renderer keeps up, fewer when moves wait and go into one frame. The real scan of
// a million surfels comes from the file TESSALY_BENCH_CLOUD names (make_bench_scan).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>

#include "BenchObject.h"
#include "BenchSurfels.h"
#include "BenchWindow.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "plugins/ToolInterface.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"
#include "tools/ToolManager.h"

namespace
{

const QSize smallViewPort(800, 800);
const QSize largeViewPort(1024, 1024);
// The picture size of the run.
QSize viewPort = smallViewPort;

void loadSample()
{
    loadBenchModel(viewPort, QStringLiteral("Sample.tly"));
}

// A real scan: the Stanford bunny the build makes from the npm package.
void loadBunny()
{
    loadBenchModel(viewPort, QStringLiteral("Bunny.tly"));
}

void loadScan()
{
    loadBenchScan(viewPort);
}

// The real scan of a million surfels in arbitrary order, framed in a picture of 1024 x 1024.
void loadScanCloud()
{
    benchWindow(viewPort);
    Scene* scene = Scene::getInstance();
    scene->reset(true, false);
    BenchCloud cloud;
    const QByteArray path = qgetenv("TESSALY_BENCH_CLOUD");
    if (path.isEmpty() || !benchReadCloud(path.constData(), &cloud))
    {
        return;
    }
    scene->addObject(benchObjectOf(cloud, "Scan"), true, true);
    ViewFraming::frameVisibleObjects(true);
}

// A drag with the navigation tool's left button, back and forth across the middle of the
// picture, so that the scene swings to and fro and stays in view: it turns about the scene's
// origin, which a scan far from it would otherwise leave. It counts the frames shown.
struct DragSession
{
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* drawing = nullptr;
    QWidget* dragged = nullptr;
    int step = 0;
    int frames = 0;
    QMetaObject::Connection counting;

    // Brings the scene up with the preview renderer or the main one and presses the button;
    // dragged stays null when there is nothing to drag.
    DragSession(void (*load)(), bool preview, QSize size)
    {
        viewPort = size;
        load();
        if (Scene::getInstance()->getNofObjects() == 0 ||
            Configuration::getInstance()->getViewPortSize() != viewPort)
        {
            return;
        }
        ToolInterface* navigation = ToolManager::getInstance()->getCurrentTool();
        navigation->getToolConfigurationWidget()
            ->findChild<QCheckBox*>("previewRendererCheckBox")
            ->setChecked(preview);
        QWidget* widget = manager->getMainRenderer()->getRendererWidget();
        sendBenchMouse(widget, QEvent::MouseButtonPress, along(step), Qt::LeftButton);
        manager->renderPendingFrame();
        // A render widget shown for the first time waits a moment for its size to settle.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 400)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        // The preview renderer's widget takes over the drag when it is used.
        drawing = preview ? manager->getPreviewRenderer() : manager->getMainRenderer();
        dragged = drawing->getRendererWidget();
        counting = QObject::connect(drawing, &RendererInterface::rendererWidgetRepainted,
                                    [this]() { ++frames; });
    }
    ~DragSession()
    {
        if (dragged != nullptr)
        {
            QObject::disconnect(counting);
            sendBenchMouse(dragged, QEvent::MouseButtonRelease, along(step), Qt::NoButton);
        }
    }
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    QPoint along(int at) const
    {
        const QPoint centre(viewPort.width() / 2, viewPort.height() / 2);
        const int phase = at % 32;
        const int offset = phase < 16 ? phase * 5 - 40 : (32 - phase) * 5 - 40;
        return centre + QPoint(offset, offset / 4);
    }
    // The next move, as the window system delivers it.
    void move() { sendBenchMouse(dragged, QEvent::MouseMove, along(++step), Qt::LeftButton); }
};

// Every move is drawn before the next one comes.
void Drag(benchmark::State& state, void (*load)(), bool preview, QSize size)
{
    DragSession drag(load, preview, size);
    if (drag.dragged == nullptr)
    {
        state.SkipWithError("no scene or not the picture size");
        return;
    }
    const int framesBefore = drag.frames;
    for (auto _ : state)
    {
        drag.move();
        drag.manager->renderPendingFrame();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_move"] =
        static_cast<double>(drag.frames - framesBefore) / state.iterations();
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

// Moves 60 times a second for two seconds through the event loop, which draws what they ask for
// as it can; a renderer that keeps up draws one frame per move and queues none.
void PacedDrag(benchmark::State& state, void (*load)(), bool preview, QSize size)
{
    DragSession drag(load, preview, size);
    if (drag.dragged == nullptr)
    {
        state.SkipWithError("no scene or not the picture size");
        return;
    }
    const int moves = 120;
    const qint64 interval = 1000000000 / 60;
    double framesPerMove = 0.0;
    for (auto _ : state)
    {
        const int framesBefore = drag.frames;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < moves; ++i)
        {
            // Events come in while the last frame is drawn; they wait in the queue.
            while (clock.nsecsElapsed() < i * interval)
            {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            }
            const QPointF at(drag.along(++drag.step));
            QMouseEvent* event =
                new QMouseEvent(QEvent::MouseMove, at, drag.dragged->mapToGlobal(at), Qt::NoButton,
                                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::postEvent(drag.dragged, event);
        }
        while (clock.nsecsElapsed() < moves * interval)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        framesPerMove = static_cast<double>(drag.frames - framesBefore) / moves;
    }
    state.counters["frames_per_move"] = framesPerMove;
    // The renderer manager's own measure, over its last frames.
    const float fps =
        preview ? drag.manager->getPreviewRendererFPS() : drag.manager->getMainRendererFPS();
    state.counters["frame_ms"] = fps > 0.0f ? 1000.0 / fps : 0.0;
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

} // namespace

BENCHMARK_CAPTURE(Drag, sample_main, loadSample, false, smallViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, sample_preview, loadSample, true, smallViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, bunny_main, loadBunny, false, smallViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, scan1M_main, loadScan, false, smallViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, scan1M_preview, loadScan, true, smallViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, bunny1M_main_1024, loadScanCloud, false, largeViewPort)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(PacedDrag, bunny1M_main_1024, loadScanCloud, false, largeViewPort)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
