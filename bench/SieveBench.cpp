// One step of a filter stroke with the real Splatter renderer: rendering the patch under the
// tool, the mode filter, and the incremental update of the picture, at the default buffer size
// and a finer one. The surface is a noisy wavy sheet of 400,000 shuffled surfels, off the origin
// at an odd scale.
#include <benchmark/benchmark.h>

#include <QMouseEvent>
#include <QSpinBox>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Sieve.h"
#include "Surfel1.h"
#include "ToolMouseEvents.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

namespace
{

struct Sample
{
    Vector3D position;
    Vector3D normal;
    QRgb colour;
};

// Adds side x side surfels on a grid as one object. The fixed seed drives both colours and
// shuffle, so repeated calls give the same sheet.
void addNoisySheet(int side)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float scale = 3.7f;
    const Vector3D offset(1234.5f, -567.25f, 89.0f);
    std::vector<Sample> samples;
    for (int i = 0; i < side; ++i)
    {
        for (int j = 0; j < side; ++j)
        {
            const float x = (float(i) - 0.5f * side) * scale;
            const float y = (float(j) - 0.5f * side) * scale;
            // Dividing by scale fixes the waves in grid steps: k * x is 0.02 * (i - side / 2), one
            // wave in about 314 steps, so two across a side of 632.
            const float k = 0.02f / scale;
            const float z = 12.0f * scale * std::sin(k * x) * std::cos(k * y);
            // This is (-dz/dx, -dz/dy, 1) of the height above, normalized; the steepest slope is
            // 12 * 0.02 = 0.24.
            const Vector3D normal =
                Vector3D(-12.0f * scale * k * std::cos(k * x) * std::cos(k * y),
                         12.0f * scale * k * std::sin(k * x) * std::sin(k * y), 1.0f)
                    .normalized();
            QRgb colour = (x + 0.3f * y < 0.0f) ? qRgb(70, 120, 170) : qRgb(220, 180, 100);
            // About one surfel in ten becomes an outlier of random colour among the two flat
            // colours, which meet along a slanted line.
            if (unit(random) < 0.1f)
            {
                colour =
                    qRgb(int(255 * unit(random)), int(255 * unit(random)), int(255 * unit(random)));
            }
            samples.push_back({offset + Vector3D(x, y, z), normal, colour});
        }
    }
    std::shuffle(samples.begin(), samples.end(), random);
    Object* object = new Object("Sheet");
    SurfelCollection* collection = object->getSurfelCollection();
    collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    for (const Sample& s : samples)
    {
        // The radius of 2.96 at a spacing of 3.7 exceeds half the grid's diagonal, about 2.62, so
        // that neighbouring disks leave no gaps.
        collection->addSurfel(s.position, s.normal, Vector3D(), Vector3D(), 0.8f * scale, s.colour,
                              qRgb(255, 255, 255), 0, 0.25f, 0.8f, 0.2f, 0.5f,
                              Surfel1::defaultTextureCoordinate, false);
    }
    Scene::getInstance()->addObject(object, true, false);
}

void FilterStep(benchmark::State& state)
{
    // Declared first, so that the widget outlives the renderer manager, which is destroyed at the
    // end of the function.
    QWidget parent;
    Configuration::getInstance()->setViewPortSize(QSize(800, 800));
    Configuration::getInstance()->setViewFrustum({30.0f, 1.0f, 3.0f, 100000.0f});
    if (!RendererManager::getInstance()->initialize(TESSALY_RUNTIME_DIR "/Renderers", &parent))
    {
        state.SkipWithError("no renderer");
        return;
    }
    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    addNoisySheet(632);
    ViewFraming::frameVisibleObjects(true);
    main->renderFrame(10, true);
    {
        // The inner block ends the tool's life before the singletons below are destroyed.
        Sieve sieve;
        const int size = int(state.range(0));
        sieve.getFilterConfigurationWidget()->getResolutionXSpinBox()->setValue(size);
        sieve.getFilterConfigurationWidget()->getResolutionYSpinBox()->setValue(size);
        sieve.selectTool();
        const QPointF centre(400.5, 400.5);
        sendMouseEvent(sieve, QEvent::MouseMove, centre, Qt::NoButton, {});
        if (!sieve.isCursorReady())
        {
            // There is no return here: after an error the benchmark library does not enter the
            // loop, and the tool is still deselected and the singletons destroyed.
            state.SkipWithError("the tool is not on the surface");
        }
        // The sheet is not rebuilt between iterations, so each later step works at the same spot
        // on what the earlier ones left.
        for (auto _ : state)
        {
            sendMouseEvent(sieve, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
            sendMouseEvent(sieve, QEvent::MouseButtonRelease, centre, Qt::LeftButton, {});
        }
        sieve.deselectTool();
    }
    // Without this the sheet of one run would still be in the scene when the next run adds its
    // own.
    EditHistory::destroyInstance();
    RendererManager::destroyInstance();
    Scene::destroyInstance();
    Configuration::destroyInstance();
}

} // namespace

BENCHMARK(FilterStep)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
