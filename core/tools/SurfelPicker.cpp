#include "SurfelPicker.h"

#include <algorithm>

#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/WorkerPool.h"

namespace
{

const int pickingFrame = FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR;
// How many surfels ahead a walk over them asks for their memory.
const int prefetchDistance = 16;
// Spans gathered by one task: enough to be worth a thread, few enough to spread over all.
const int spansPerBlock = 16;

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
    const int nofSpans = static_cast<int>(spans.size());
    const int nofBlocks = (nofSpans + spansPerBlock - 1) / spansPerBlock;
    blocks.resize(static_cast<std::size_t>(nofBlocks));
    WorkerPool* pool = WorkerPool::getInstance();
    scratch.resize(static_cast<std::size_t>(pool->getThreadCount()));
    // Gathering only reads the frame buffer and the surfels, so blocks of spans are gathered on
    // all cores; the visitor then sees them in span order, as if gathered one after the other.
    pool->run(nofBlocks,
              [&](int block, int thread)
              {
                  Scratch& own = scratch[static_cast<std::size_t>(thread)];
                  Block& out = blocks[static_cast<std::size_t>(block)];
                  out.surfels.clear();
                  out.ends.clear();
                  // Each block starts afresh, so what it drops does not depend on the threads.
                  own.recentlySeen.fill(nullptr);
                  const int end = std::min(nofSpans, (block + 1) * spansPerBlock);
                  for (int i = block * spansPerBlock; i < end; ++i)
                  {
                      gatherSpan(*frameBuffer, bufferSize, spans[i], collection, own, out.surfels);
                      out.ends.push_back(static_cast<int>(out.surfels.size()));
                  }
              });
    for (const Block& block : blocks)
    {
        int begin = 0;
        for (int end : block.ends)
        {
            if (end > begin)
            {
                visit(block.surfels.data() + begin, end - begin);
            }
            begin = end;
        }
    }
}

void SurfelPicker::gatherSpan(const FrameBufferInterface& frameBuffer, QSize bufferSize,
                              const Span& span, const SurfelCollection* collection, Scratch& own,
                              std::vector<SurfelInterface*>& out)
{
    if (span.row < 0 || span.row >= bufferSize.height())
    {
        return;
    }
    // A scan's surfels lie in memory in no order of the picture, so each one seen is a cache
    // miss: the surfels of a row are gathered first and fetched ahead of their turn. The pixels'
    // arrays too lie anywhere: they are found first and read ahead as well.
    std::vector<std::pair<SurfelInterface* const*, int>>& pixels = own.pixels;
    pixels.clear();
    const int last = std::min(span.last, bufferSize.width() - 1);
    for (int x = std::max(span.first, 0); x <= last; ++x)
    {
        const QVector<SurfelInterface*>* surfels = nullptr;
        unsigned int n = 0;
        frameBuffer.getVisibleSurfels(x, span.row, &surfels, &n);
        if (n > 0)
        {
            pixels.push_back({surfels->constData(), static_cast<int>(n)});
        }
    }
    // A splat covers several pixels of a row and several rows: a surfel just seen is dropped
    // here, which spares the visitor most repeats without touching the surfel.
    std::vector<SurfelInterface*>& row = own.row;
    row.clear();
    const int nofPixels = static_cast<int>(pixels.size());
    for (int i = 0; i < nofPixels; ++i)
    {
        if (i + prefetchDistance < nofPixels)
        {
            __builtin_prefetch(pixels[i + prefetchDistance].first);
        }
        for (int k = 0; k < pixels[i].second; ++k)
        {
            SurfelInterface* surfel = pixels[i].first[k];
            const std::size_t bits = reinterpret_cast<std::size_t>(surfel) >> 4;
            SurfelInterface*& recent =
                own.recentlySeen[(bits ^ (bits >> 12)) % own.recentlySeen.size()];
            if (recent != surfel)
            {
                recent = surfel;
                row.push_back(surfel);
            }
        }
    }
    const int n = static_cast<int>(row.size());
    for (int i = 0; i < n; ++i)
    {
        if (i + prefetchDistance < n)
        {
            __builtin_prefetch(row[i + prefetchDistance]);
        }
        // Only the active object's surfels are picked, as only they are counted.
        if (SurfelCollection::getCollectionOf(row[i]) == collection)
        {
            out.push_back(row[i]);
        }
    }
}
