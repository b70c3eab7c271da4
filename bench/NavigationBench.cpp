// A navigation drag in the main window with the real renderer and formats of the runnable tree:
// every mouse move turns the scene and is rendered before the next one, at 800 x 800, with the
// main renderer or the preview renderer. Items per second are frames per second, in real time:
// the renderer draws on several threads.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "TessalyWindow.h"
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

const QSize viewPort(800, 800);

// One window for every run; it goes before the application does.
std::unique_ptr<TessalyWindow> instance;

TessalyWindow* window()
{
    if (!instance)
    {
        Configuration* configuration = Configuration::getInstance();
        configuration->setRendererPluginDirectory(TESSALY_RUNTIME_DIR "/Renderers");
        configuration->setFileFormatPluginDirectory(TESSALY_RUNTIME_DIR "/FileFormatPlugins");
        configuration->setToolDirectory(TESSALY_RUNTIME_DIR "/Tools");
        instance.reset(new TessalyWindow());
        instance->show();
        // Size the window so that the render widget, and with it the picture, is 800 x 800.
        QElapsedTimer clock;
        clock.start();
        while (configuration->getViewPortSize() != viewPort && clock.elapsed() < 5000)
        {
            QWidget* widget =
                RendererManager::getInstance()->getMainRenderer()->getRendererWidget();
            const QSize missing = viewPort - widget->size();
            if (!missing.isNull())
            {
                instance->resize(instance->size() + missing);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
    return instance.get();
}

// A scan-like blob of n surfels: a sphere with bumps of several sizes, in shuffled order, far
// from the origin and at an odd scale, as scans come.
Object* makeScan(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        order[static_cast<size_t>(i)] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(20261220));
    Object* object = new Object("Scan");
    SurfelCollection* collection = object->getSurfelCollection();
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    const float radius = 80.0f;
    const float spacing = std::sqrt(4.0f * 3.14159265f / n) * radius;
    for (int i : order)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / n;
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * i;
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        const float bumps = 1.0f + 0.08f * std::sin(7.0f * normal.x) * std::cos(5.0f * normal.y) +
                            0.02f * std::sin(31.0f * normal.z);
        const QRgb colour = qRgb(150 + static_cast<int>(90 * normal.x), 130, 110);
        collection->addSurfel(normal * (radius * bumps), normal, Vector3D(), Vector3D(),
                              0.9f * spacing, colour, 0xff000000u, 0, 0.5f, 0.75f, 0.25f, 8.0f,
                              {0.0f, 0.0f}, false);
    }
    object->setPosition(1234.5f, -567.25f, 890.75f, false);
    object->setScale(3.7f, 3.7f, 3.7f, false);
    return object;
}

void loadModel(const QString& file)
{
    TessalyWindow* w = window();
    w->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    w->load(QStringLiteral(TESSALY_RUNTIME_DIR "/Models/") + file);
}

void loadSample()
{
    loadModel(QStringLiteral("Sample.tly"));
}

// A real scan: the Stanford bunny the build makes from the npm package.
void loadBunny()
{
    loadModel(QStringLiteral("Bunny.tly"));
}

void loadScan()
{
    window();
    Scene* scene = Scene::getInstance();
    scene->reset(true, false);
    scene->addObject(makeScan(1000000), true, true);
    ViewFraming::frameVisibleObjects(true);
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Turns the scene with the left button; each move is drawn before the next one comes.
void Drag(benchmark::State& state, void (*load)(), bool preview)
{
    load();
    if (Scene::getInstance()->getNofObjects() == 0 ||
        Configuration::getInstance()->getViewPortSize() != viewPort)
    {
        state.SkipWithError("no scene or no 800 x 800 picture");
        return;
    }
    ToolInterface* navigation = ToolManager::getInstance()->getCurrentTool();
    navigation->getToolConfigurationWidget()
        ->findChild<QCheckBox*>("previewRendererCheckBox")
        ->setChecked(preview);
    RendererManager* manager = RendererManager::getInstance();
    QWidget* widget = manager->getMainRenderer()->getRendererWidget();
    const QPoint centre(viewPort.width() / 2, viewPort.height() / 2);
    // Back and forth across the middle, so that the scene swings to and fro and stays in view:
    // it turns about the scene's origin, which a scan far from it would otherwise leave.
    const auto alongDrag = [&](int step)
    {
        const int phase = step % 32;
        const int offset = phase < 16 ? phase * 5 - 40 : (32 - phase) * 5 - 40;
        return centre + QPoint(offset, offset / 4);
    };
    int step = 0;
    sendMouse(widget, QEvent::MouseButtonPress, alongDrag(step), Qt::LeftButton);
    manager->renderPendingFrame();
    // A render widget shown for the first time waits a moment for its size to settle.
    QElapsedTimer settling;
    settling.start();
    while (settling.elapsed() < 400)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The preview renderer's widget takes over the drag when it is used.
    RendererInterface* drawing =
        preview ? manager->getPreviewRenderer() : manager->getMainRenderer();
    QWidget* dragged = drawing->getRendererWidget();
    // Frames shown, to make sure that every move was drawn.
    int frames = 0;
    const QMetaObject::Connection counting = QObject::connect(
        drawing, &RendererInterface::rendererWidgetRepainted, [&frames]() { ++frames; });
    for (auto _ : state)
    {
        sendMouse(dragged, QEvent::MouseMove, alongDrag(++step), Qt::LeftButton);
        manager->renderPendingFrame();
    }
    QObject::disconnect(counting);
    sendMouse(dragged, QEvent::MouseButtonRelease, alongDrag(step), Qt::NoButton);
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_move"] = static_cast<double>(frames) / state.iterations();
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

} // namespace

BENCHMARK_CAPTURE(Drag, sample_main, loadSample, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, sample_preview, loadSample, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, bunny_main, loadBunny, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, scan1M_main, loadScan, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Drag, scan1M_preview, loadScan, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Its own main: the window the benchmarks share must go before the QApplication does.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instance.reset();
    return 0;
}
