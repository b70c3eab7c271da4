// The dialogs at work in the main window with the real renderer, tools and formats of the
// runnable tree, at 1024 x 1024:
// - a brush stroke (press, ten moves, release) with the statistics dialog closed and open;
// - an animation of 150 frames stored as numbered images, per frame, next to the renderer's
//   own frame time and to the same animation without storing.
// On a shuffled million-surfel scan off the origin and on the real bunny scan.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include "AnimationDialogImpl.h"
#include "BenchWindow.h"
#include "DialogCommands.h"
#include "ImageFileWriter.h"
#include "StatisticsDialogImpl.h"
#include "TessalyWindow.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"
#include "tools/ToolManager.h"

namespace
{

const QSize viewPort(1024, 1024);

TessalyWindow* window()
{
    return benchWindow(viewPort);
}

void loadScan()
{
    loadBenchScan(viewPort);
}

// The Stanford bunny the build makes from the npm package.
void loadBunny()
{
    loadBenchModel(viewPort, QStringLiteral("Bunny.tly"));
    ViewFraming::frameVisibleObjects(true);
}

bool ready(benchmark::State& state)
{
    if (Scene::getInstance()->getNofObjects() == 0 ||
        Configuration::getInstance()->getViewPortSize() != viewPort)
    {
        state.SkipWithError("no scene or no 1024 x 1024 picture");
        return false;
    }
    return true;
}

// One stroke of the brush tool across the middle of the picture, with the statistics dialog
// open or not; the history is emptied between strokes, outside the time.
void Stroke(benchmark::State& state, void (*load)(), bool statistics)
{
    load();
    if (!ready(state))
    {
        return;
    }
    TessalyWindow* w = window();
    QToolButton* brush =
        ToolManager::getInstance()->getToolBar()->findChild<QToolButton*>("Brush Tool");
    if (brush == nullptr || !brush->isEnabled())
    {
        state.SkipWithError("the brush tool is not available");
        return;
    }
    brush->click();
    DialogCommands* dialogs = w->getDialogCommands();
    if (statistics)
    {
        dialogs->handleStatistics();
    }
    else if (dialogs->getStatisticsDialog()->isVisible())
    {
        dialogs->getStatisticsDialog()->close();
    }
    RendererManager* manager = RendererManager::getInstance();
    QWidget* widget = manager->getMainRenderer()->getRendererWidget();
    manager->renderPendingFrame();
    const QPoint centre(viewPort.width() / 2, viewPort.height() / 2);
    for (auto _ : state)
    {
        sendBenchMouse(widget, QEvent::MouseButtonPress, centre - QPoint(100, 0), Qt::LeftButton);
        for (int i = 1; i <= 10; ++i)
        {
            sendBenchMouse(widget, QEvent::MouseMove, centre + QPoint(20 * i - 100, 0),
                           Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        sendBenchMouse(widget, QEvent::MouseButtonRelease, centre + QPoint(100, 0), Qt::NoButton);
        manager->renderPendingFrame();
        state.PauseTiming();
        EditHistory::getInstance()->clear();
        state.ResumeTiming();
    }
    ToolManager::getInstance()->getToolBar()->findChild<QToolButton*>("Navigation Tool")->click();
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

// The renderer alone: the scene turns by a frame's step and is drawn.
void Frame(benchmark::State& state, void (*load)())
{
    load();
    if (!ready(state))
    {
        return;
    }
    RendererManager* manager = RendererManager::getInstance();
    Scene* scene = Scene::getInstance();
    for (auto _ : state)
    {
        scene->rotate(2.4f * 0.017453292f, 0.0f, 1.0f, 0.0f, true);
        manager->renderPendingFrame();
    }
    state.counters["surfels"] = scene->getNofSurfels();
}

// 150 frames (5 s at 30 frames per second, a full turn) through the animation dialog, stored in
// the format, or not stored when it is empty; the time is per frame.
void Animation(benchmark::State& state, void (*load)(), const char* format)
{
    load();
    if (!ready(state))
    {
        return;
    }
    AnimationDialogImpl* dialog = window()->getDialogCommands()->getAnimationDialog();
    dialog->show();
    QTemporaryDir frames;
    const bool storing = format[0] != '\0';
    dialog->findChild<QLineEdit*>("directoryLineEdit")->setText(frames.path());
    emit dialog->findChild<QLineEdit*>("directoryLineEdit")->returnPressed();
    dialog->findChild<QComboBox*>("fileFormatComboBox")->setCurrentText(format);
    dialog->findChild<QCheckBox*>("storeAnimationCheckBox")->setChecked(storing);
    QEventLoop loop;
    QObject::connect(dialog, &AnimationDialogImpl::animationFinished, &loop, &QEventLoop::quit);
    for (auto _ : state)
    {
        dialog->clickedAnimate();
        loop.exec();
        state.PauseTiming();
        for (const QString& file : QDir(frames.path()).entryList(QDir::Files))
        {
            QFile::remove(frames.path() + "/" + file);
        }
        state.ResumeTiming();
    }
    dialog->hide();
    state.SetItemsProcessed(state.iterations() * 150);
    // Seconds per frame, shown in ms.
    state.counters["per_frame"] = benchmark::Counter(
        150.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["surfels"] = Scene::getInstance()->getNofSurfels();
}

// Encoding one picture of the scene in the format, on one thread: what each frame of a stored
// animation costs an encoder.
void Encode(benchmark::State& state, void (*load)(), const char* format)
{
    load();
    if (!ready(state))
    {
        return;
    }
    RendererManager* manager = RendererManager::getInstance();
    manager->renderPendingFrame();
    const QImage picture = manager->getMainRenderer()->getRenderedImage();
    QByteArray bytes;
    QString reason;
    for (auto _ : state)
    {
        bytes.clear();
        ImageFileWriter::encode(picture, format, -1, &bytes, &reason);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK_CAPTURE(Stroke, scan1M_statistics_closed, loadScan, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(Stroke, scan1M_statistics_open, loadScan, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(Stroke, bunny_statistics_closed, loadBunny, false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(Stroke, bunny_statistics_open, loadBunny, true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK_CAPTURE(Frame, scan1M, loadScan)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Animation, scan1M_not_stored, loadScan, "")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Animation, scan1M_BMP, loadScan, "BMP")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Animation, scan1M_PNG, loadScan, "PNG")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Encode, scan1M_PNG, loadScan, "PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frame, bunny, loadBunny)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(Encode, bunny_PNG, loadBunny, "PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, bunny_BMP, loadBunny, "BMP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Animation, bunny_BMP, loadBunny, "BMP")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(Animation, bunny_PNG, loadBunny, "PNG")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
