// One stamp of the brush tool on a shuffled million-surfel sphere at 800 × 800: the patch
// rendering, the painting and the picture update, with surface and with brush sampling.

#include <benchmark/benchmark.h>

#include <QMouseEvent>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "Daub.h"
#include "ToolMouseEvents.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/Brush.h"
#include "services/Configuration.h"

namespace
{

const int surfelCount = 1000000;
const int viewSize = 800;
const QPointF viewCentre(viewSize / 2, viewSize / 2);
// Off the origin and at an odd scale, as scans come.
const Vector3D centre(3127.3f, -1811.9f, 742.6f);
const float radius = 251.7f;

// A closed sphere of evenly spread surfels in shuffled order, moved in front of the camera by
// its object transformation.
Object* makeSphere()
{
    std::vector<int> order(surfelCount);
    for (int i = 0; i < surfelCount; ++i)
    {
        order[i] = i;
    }
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    Object* object = new Object("scan");
    SurfelCollection* collection = object->getSurfelCollection();
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    const float spacing = std::sqrt(4.0f * 3.14159265f / surfelCount) * radius;
    for (int i : order)
    {
        const float y = 1.0f - 2.0f * (i + 0.5f) / surfelCount;
        const float ring = std::sqrt(1.0f - y * y);
        const float angle = golden * i;
        const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
        const QRgb colour = qRgb(128 + static_cast<int>(127 * normal.x), 160, 90);
        collection->addSurfel(centre + normal * radius, normal, Vector3D(), Vector3D(),
                              0.8f * spacing, colour, 0xffffffffu, 0, 0.5f, 0.75f, 0.25f, 8.0f,
                              {0.0f, 0.0f}, false);
    }
    object->setPosition(-centre.x, -centre.y, -centre.z, false);
    return object;
}

QImage dome(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    const float middle = 0.5f * (size - 1);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float r = std::hypot(x - middle, y - middle) / (0.5f * size);
            const int grey = static_cast<int>(255.0f * std::max(0.0f, 1.0f - r * r));
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return image;
}

// The renderers, the scene and the tool, made once: a million surfels take far longer to
// build than a stamp.
struct Studio
{
    QWidget parent;
    Object* scan = nullptr;
    RendererInterface* main = nullptr;

    Studio()
    {
        Configuration::getInstance()->setViewPortSize(QSize(viewSize, viewSize));
        Configuration::getInstance()->setViewFrustum({30.0f, 1.0f, 10.0f, 100000.0f});
        if (!RendererManager::getInstance()->initialize(SPLATTER_DIR, &parent))
        {
            return;
        }
        main = RendererManager::getInstance()->getMainRenderer();
        parent.resize(viewSize, viewSize);
        scan = makeSphere();
        Scene::getInstance()->addObject(scan, true, false);
    }
};

// Left to the end of the process: its widget must not outlive the application object.
Studio& studio()
{
    static Studio* made = new Studio();
    return *made;
}

// Range 0: brush size; range 1: 0 surface sampling (a colour brush), 1 brush sampling (a bump).
void BM_Stamp(benchmark::State& state)
{
    Studio& s = studio();
    if (s.main == nullptr)
    {
        state.SkipWithError("the Splatter renderer was not found");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    const bool brushSampling = state.range(1) == 1;
    Brush brush("bench", QSize(size, size));
    QImage colour(size, size, QImage::Format_RGB32);
    colour.fill(qRgb(200, 40, 30));
    const QImage bump = dome(size);
    brush.setChannel(brushSampling ? SurfelInterface::POSITION : SurfelInterface::DIFFUSE_COLOR,
                     1.0f, brushSampling ? &bump : &colour);

    s.main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    Daub daub;
    daub.getBrushConfigurationWidget()
        ->findChild<QRadioButton*>(brushSampling ? "samplingBrushRadioButton"
                                                 : "samplingSurfaceRadioButton")
        ->setChecked(true);
    daub.selectTool();
    daub.handleSelectedBrushChanged(&brush);
    QObject::connect(s.main, &RendererInterface::rendererWidgetRepainted, &daub,
                     &Daub::handleRendererWidgetRepainted);
    for (auto _ : state)
    {
        sendMouseEvent(daub, QEvent::MouseMove, viewCentre, Qt::NoButton, {});
        sendMouseEvent(daub, QEvent::MouseButtonPress, viewCentre, Qt::LeftButton, Qt::LeftButton);
        sendMouseEvent(daub, QEvent::MouseButtonRelease, viewCentre, Qt::LeftButton, {});
    }
    daub.deselectTool();
    state.counters["surfels"] = static_cast<double>(s.scan->getSurfelCollection()->getNofSurfels());
    EditHistory::getInstance()->clear();
}

BENCHMARK(BM_Stamp)
    ->ArgsProduct({{32, 64}, {0, 1}})
    ->ArgNames({"brush", "brushSampling"})
    ->Unit(benchmark::kMillisecond);

} // namespace
