#include "SurfelPicker.h"

#include <algorithm>

#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

const int pickingFrame = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR;
// How many surfels ahead a walk over them asks for their memory.
const int prefetchDistance = 16;

} // namespace

QRect SurfelPicker::viewPortRect()
{
    const QSize size = Configuration::getInstance()->getViewPortSize();
    return QRect(0, 0, size.width(), size.height());
}

bool SurfelPicker::render()
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    if (renderer == nullptr || Scene::getInstance()->getActiveObject() == nullptr)
    {
        return false;
    }
    renderer->renderFrame(pickingFrame, true);
    return true;
}

void SurfelPicker::visitSpans(const QVector<Span>& spans,
                              const std::function<void(SurfelInterface* const*, int)>& visit)
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    Object* active = Scene::getInstance()->getActiveObject();
    if (renderer == nullptr || active == nullptr)
    {
        return;
    }
    const SurfelCollection* collection = active->getSurfelCollection();
    FrameBufferInterface* frameBuffer = renderer->getFrameBuffer();
    // The frame buffer may be smaller than the viewport setting while the widget resizes.
    const QSize bufferSize = frameBuffer->getSize();
    for (const Span& span : spans)
    {
        if (span.row < 0 || span.row >= bufferSize.height())
        {
            continue;
        }
        // A scan's surfels lie in memory in no order of the picture, so each one seen is a cache
        // miss: the surfels of a row are gathered first and fetched ahead of their turn.
        row.clear();
        const int last = std::min(span.last, bufferSize.width() - 1);
        for (int x = std::max(span.first, 0); x <= last; ++x)
        {
            const QVector<SurfelInterface*>* surfels = nullptr;
            unsigned int n = 0;
            frameBuffer->getVisibleSurfels(x, span.row, &surfels, &n);
            if (n > 0)
            {
                row.insert(row.end(), surfels->constData(), surfels->constData() + n);
            }
        }
        const int n = static_cast<int>(row.size());
        int kept = 0;
        for (int i = 0; i < n; ++i)
        {
            if (i + prefetchDistance < n)
            {
                __builtin_prefetch(row[i + prefetchDistance]);
            }
            // Only the active object's surfels are picked, as only they are counted.
            if (SurfelCollection::getCollectionOf(row[i]) == collection)
            {
                row[kept++] = row[i];
            }
        }
        if (kept > 0)
        {
            visit(row.data(), kept);
        }
    }
}
