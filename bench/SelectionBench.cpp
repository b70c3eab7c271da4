// The selection tool on a million surfels at 800 x 800: select all visible, a lasso over half
// the view, and one step of a brush stroke. The surfels lie in random order, off the origin and
// at an odd scale, as a scan's would.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "Surfel1.h"
#include "ToolMouseEvents.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "painting/OrthoMapper.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "tools/SelectionTool.h"

namespace
{

const int viewSize = 800;
const int surfelCount = 1000000;
const float radius = 61.3f;
const float scale = 2.7f;
// The camera stands 1000 units in front of the scene's origin; the sphere fills about 80 % of
// the height of the 30 degree view.
const Vector3D offset(-37.9f, 21.4f, 227.3f);

// A sphere of evenly spread surfels whose disks overlap, in shuffled order.
Object* makeScan()
{
    struct Sample
    {
        Vector3D position, normal;
    };
    std::vector<Sample> samples(surfelCount);
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < surfelCount; ++i)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / surfelCount;
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * i;
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        samples[i] = {normal * radius, normal};
    }
    std::shuffle(samples.begin(), samples.end(), std::mt19937(20261220));
    Object* object = new Object("scan");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    const float spacing = std::sqrt(4.0f * 3.14159265f / surfelCount) * radius;
    for (const Sample& s : samples)
    {
        const QRgb colour = qRgb(128 + static_cast<int>(127 * s.normal.x), 160, 90);
        collection->addSurfel(s.position, s.normal, Vector3D(), Vector3D(), 0.8f * spacing, colour,
                              0xffffffffu, 0, 0.5f, 0.75f, 0.25f, 8.0f, {0.0f, 0.0f}, false);
    }
    object->setScale(scale, scale, scale, false);
    object->setPosition(offset, false);
    return object;
}

// The program's singletons on one scan, the real renderer as main renderer on a shown widget,
// and the selection tool, for the whole run.
struct SelectionScene
{
    QWidget parent;
    RendererInterface* main = nullptr;
    std::unique_ptr<SelectionTool> tool;
    Object* scan = nullptr;

    SelectionScene()
    {
        Configuration::getInstance()->setViewPortSize(QSize(viewSize, viewSize));
        RendererManager::getInstance()->initialize(TESSALY_RUNTIME_DIR "/Renderers", &parent);
        main = RendererManager::getInstance()->getMainRenderer();
        scan = makeScan();
        Scene::getInstance()->addObject(scan, true, false);
        float matrix[16];
        scan->getTransformationMatrix(matrix);
        Transformer::getSceneTransformer()->setObjectTransformationMatrix(matrix);
        parent.resize(viewSize, viewSize);
        parent.show();
        tool = std::make_unique<SelectionTool>();
        QObject::connect(main, &RendererInterface::rendererWidgetRepainted, tool.get(),
                         &SelectionTool::handleRendererWidgetRepainted);
        main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        sendMouseEvent(*tool, type, QPointF(p), button, buttons);
    }
    // Drops the undo steps, so that the history's memory does not grow over the run.
    void forgetHistory() { EditHistory::getInstance()->clear(); }
};

SelectionScene& scene()
{
    static int argc = 1;
    static char name[] = "bench_selection";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    static SelectionScene instance;
    return instance;
}

} // namespace

// selectAllVisible(false) after the view changed: one frame with visible-surfel lists and
// one walk over the spans of the whole viewport.
static void SelectAllVisible(benchmark::State& state)
{
    SelectionScene& s = scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        s.main->getFrameBuffer()->setValid(false);
        s.tool->clearSelection(false, false);
        s.forgetHistory();
        state.ResumeTiming();
        s.tool->selectAllVisible(false);
    }
    state.counters["selected"] = s.tool->getSelectionSize(SurfelInterface::SELECTION_1);
}
BENCHMARK(SelectAllVisible)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same while the picking frame is still valid (a second command on an unchanged view):
// the walk over the spans alone.
static void SelectAllVisibleSameView(benchmark::State& state)
{
    SelectionScene& s = scene();
    s.main->getFrameBuffer()->setValid(false);
    s.tool->selectAllVisible(false);
    for (auto _ : state)
    {
        state.PauseTiming();
        s.tool->clearSelection(false, false);
        s.forgetHistory();
        state.ResumeTiming();
        s.tool->selectAllVisible(false);
    }
}
BENCHMARK(SelectAllVisibleSameView)->Unit(benchmark::kMillisecond)->UseRealTime();

// A lasso drawn with the mouse around the left half of the view (256 points), from press to
// the release that selects it and renders the tinted picture.
static void LassoHalfView(benchmark::State& state)
{
    SelectionScene& s = scene();
    s.tool->handleToolSelected(SelectionTool::LASSO);
    QVector<QPoint> path;
    for (int i = 0; i < 64; ++i)
    {
        const int t = i * viewSize / 64;
        path << QPoint(0, t);
    }
    for (int i = 0; i < 64; ++i)
    {
        path << QPoint(i * (viewSize / 2) / 64, viewSize - 1);
    }
    for (int i = 0; i < 64; ++i)
    {
        path << QPoint(viewSize / 2, viewSize - 1 - i * viewSize / 64);
    }
    for (int i = 0; i < 64; ++i)
    {
        path << QPoint(viewSize / 2 - i * (viewSize / 2) / 64, 0);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        s.main->getFrameBuffer()->setValid(false);
        s.forgetHistory();
        state.ResumeTiming();
        s.mouse(QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton);
        for (QPoint p : path)
        {
            s.mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
        }
        s.mouse(QEvent::MouseButtonRelease, path.first(), Qt::LeftButton, Qt::NoButton);
    }
    state.counters["selected"] = s.tool->getSelectionSize(SurfelInterface::SELECTION_1);
    s.tool->handleToolSelected(SelectionTool::RECTANGLE);
}
BENCHMARK(LassoHalfView)->Unit(benchmark::kMillisecond)->UseRealTime();

// One mouse move of a brush stroke (left button held, 6 pixels on): the patch under the brush
// is rendered, its surfels are subtracted from the picture, flagged and added again. The
// argument is the brush size in per cent of the default 100 x 100 (200 camera units across).
static void BrushStrokeStep(benchmark::State& state)
{
    SelectionScene& s = scene();
    s.main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    s.tool->handleToolSelected(SelectionTool::BRUSH);
    s.tool->selectTool();
    s.tool->getMapper()->initAdjustCursorShape();
    s.tool->getMapper()->adjustCursorShape(OrthoMapper::SIZE,
                                           static_cast<int>(state.range(0)) - 100);
    int x = 250;
    const int y = viewSize / 2;
    s.mouse(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton);
    s.mouse(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
    int touched = 0;
    for (auto _ : state)
    {
        x = x < 550 ? x + 6 : 250;
        s.mouse(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
        touched = s.tool->getSelectionSize(SurfelInterface::SELECTION_1);
    }
    s.mouse(QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
    state.counters["selected"] = touched;
    s.tool->deselectTool();
    s.forgetHistory();
}
BENCHMARK(BrushStrokeStep)->Arg(100)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame of the scan, for comparison with a stroke step.
static void OrdinaryFrame(benchmark::State& state)
{
    SelectionScene& s = scene();
    for (auto _ : state)
    {
        s.main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    }
}
BENCHMARK(OrdinaryFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picking frame alone: every pixel keeps the list of surfels blended into it.
static void PickingFrame(benchmark::State& state)
{
    SelectionScene& s = scene();
    for (auto _ : state)
    {
        s.main->getFrameBuffer()->setValid(false);
        s.main->renderFrame(FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR,
                            true);
    }
}
BENCHMARK(PickingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
