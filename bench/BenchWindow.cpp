/*
 * Keeps one main window for the whole process, fills its scene, sends it mouse events and runs the
 * registered benchmarks. Both loaders call benchWindow first, so the plug-in directories are set
 * and the view has been sized before a scene is loaded or framed. main creates the application
 * before any benchmark can ask for the window.
 */
#include "BenchWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "TessalyWindow.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

namespace
{

// Statics are destroyed after main returns, when its QApplication is already gone, so main resets
// this one itself.
std::unique_ptr<TessalyWindow> instance;

} // namespace

TessalyWindow* benchWindow(QSize viewPort)
{
    if (!instance)
    {
        Configuration* configuration = Configuration::getInstance();
        configuration->setRendererPluginDirectory(TESSALY_RUNTIME_DIR "/Renderers");
        configuration->setFileFormatPluginDirectory(TESSALY_RUNTIME_DIR "/FileFormatPlugins");
        configuration->setToolDirectory(TESSALY_RUNTIME_DIR "/Tools");
        configuration->setBrushDirectory(TESSALY_RUNTIME_DIR "/Brushes");
        instance.reset(new TessalyWindow());
        instance->show();
    }
    Configuration* configuration = Configuration::getInstance();
    QElapsedTimer clock;
    clock.start();
    // Waits for the configuration to report the size, not just the widget. After five seconds the
    // window is returned at whatever size it has reached.
    while (configuration->getViewPortSize() != viewPort && clock.elapsed() < 5000)
    {
        QWidget* widget = RendererManager::getInstance()->getMainRenderer()->getRendererWidget();
        // The window grows by what the widget lacks: 800 x 800 wanted and 700 x 650 present adds
        // 100 x 150. Negative differences shrink it.
        const QSize missing = viewPort - widget->size();
        if (!missing.isNull())
        {
            instance->resize(instance->size() + missing);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return instance.get();
}

Object* makeBenchScan(int n)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        order[static_cast<size_t>(i)] = i;
    }
    // Shuffling the indices lets each surfel still be computed from its own i while the collection
    // is filled in mixed order.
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
        // The two terms add at most 0.08 and 0.02, so the distance from the centre stays within 72
        // and 88. The normals remain those of the smooth sphere.
        const float bumps = 1.0f + 0.08f * std::sin(7.0f * normal.x) * std::cos(5.0f * normal.y) +
                            0.02f * std::sin(31.0f * normal.z);
        const QRgb colour = qRgb(150 + static_cast<int>(90 * normal.x), 130, 110);
        collection->addSurfel(normal * (radius * bumps), normal, Vector3D(), Vector3D(),
                              0.9f * spacing, colour, 0xff000000u, 0, 0.5f, 0.75f, 0.25f, 8.0f,
                              {0.0f, 0.0f}, false);
    }
    // Offset and scale go on the object; the surfels' own coordinates stay near zero.
    object->setPosition(1234.5f, -567.25f, 890.75f, false);
    object->setScale(3.7f, 3.7f, 3.7f, false);
    return object;
}

void loadBenchModel(QSize viewPort, const QString& file)
{
    TessalyWindow* window = benchWindow(viewPort);
    window->setCurrentFileFilter(QStringLiteral("Tessaly Scene (*.tly)"));
    window->load(QStringLiteral(TESSALY_RUNTIME_DIR "/Models/") + file);
}

void loadBenchScan(QSize viewPort)
{
    benchWindow(viewPort);
    Scene* scene = Scene::getInstance();
    scene->reset(true, false);
    scene->addObject(makeBenchScan(1000000), true, true);
    ViewFraming::frameVisibleObjects(true);
    // Comes last, so that none of the steps above can be undone.
    EditHistory::getInstance()->clear();
}

void sendBenchMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // buttons is what is held after the event, so a release passes it without the left button.
    // sendEvent returns once the event is handled, so it can live on the stack.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The window the benchmarks share must go before the QApplication does.
int main(int argc, char** argv)
{
    // Must precede the QApplication, whose constructor picks the platform; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instance.reset();
    return 0;
}
