#include "SplatTiles.h"

#include <algorithm>
#include <cstring>

#include "SplatSurfelCache.h"
#include "services/WorkerPool.h"
#include "SurfelGPFrameBuffer.h"

namespace
{

const int largestTileSize = SplatTileFrame::largestTileSize;
const int largestTileShift = SplatTileFrame::largestTileShift;
// Tiles per thread below which smaller tiles are used.
const int tilesPerThread = 8;
const int chunkSize = SplatTileFrame::chunkSize;

bool draws(const SplatContext& pass)
{
    return pass.attributes & (FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR);
}

// Tile rectangle of a splat's pixel rectangle.
SplatRect tilesOf(const SplatRect& rect, int tileShift)
{
    return {rect.x0 >> tileShift, rect.y0 >> tileShift, rect.x1 >> tileShift, rect.y1 >> tileShift};
}

// Puts count set-up splats into the chunk's runs per tile, keeping their order within each run.
void sortChunk(const SplatTileFrame* frame, const SplatTileSplat* staged, int count,
               SplatTileChunk* chunk)
{
    const int tiles = frame->tilesX * frame->tilesY;
    std::vector<uint32_t>& start = chunk->tileStart;
    start.assign(static_cast<size_t>(tiles) + 1, 0u);
    const auto forEachTile = [frame](const SplatTileSplat& splat, auto visit)
    {
        const SplatRect t = tilesOf(splat.setup.rect, frame->tileShift);
        for (int ty = t.y0; ty <= t.y1; ++ty)
        {
            for (int tx = t.x0; tx <= t.x1; ++tx)
            {
                visit(ty * frame->tilesX + tx);
            }
        }
    };
    for (int i = 0; i < count; ++i)
    {
        forEachTile(staged[i], [&start](int tile) { ++start[tile + 1]; });
    }
    for (int t = 0; t < tiles; ++t)
    {
        start[t + 1] += start[t];
    }
    if (chunk->sorted.size() < start[tiles])
    {
        chunk->sorted.resize(start[tiles]);
    }
    // Each tile's next free place; the run of tile t then starts where that of t - 1 ended.
    std::vector<uint32_t> next(start.begin(), start.end() - 1);
    for (int i = 0; i < count; ++i)
    {
        const SplatTileSplat& splat = staged[i];
        forEachTile(splat, [&](int tile) { chunk->sorted[next[tile]++] = splat; });
    }
}

struct TileOutput
{
    SplatPixel* pixels; // the engine's splat buffer
    int width;
    int height;
    SplatPixel clearPixel;
    SurfelGPFrameBuffer* frameBuffer;
    QRgb* image;
    int imageStride;
};

void drawTile(const SplatTileFrame& frame, const TileOutput& out, int tile)
{
    SplatPixel buffer[largestTileSize * largestTileSize];
    const int tileSize = 1 << frame.tileShift;
    const int tx = tile % frame.tilesX;
    const int ty = tile / frame.tilesX;
    const SplatRect clip = {tx * tileSize, ty * tileSize,
                            std::min(tx * tileSize + tileSize, out.width) - 1,
                            std::min(ty * tileSize + tileSize, out.height) - 1};
    const int columns = clip.x1 - clip.x0 + 1;
    std::fill(buffer, buffer + tileSize * tileSize, out.clearPixel);
    out.frameBuffer->clearObjects(clip.x0, out.height - 1 - clip.y1, clip.x1,
                                  out.height - 1 - clip.y0);
    const SplatTarget target = {buffer, tileSize, clip};
    for (int c = 0; c < frame.nofChunks; ++c)
    {
        const SplatTileChunk& chunk = frame.chunks[c];
        for (uint32_t r = chunk.tileStart[tile]; r < chunk.tileStart[tile + 1]; ++r)
        {
            const SplatTileSplat& splat = chunk.sorted[r];
            splatDraw(&frame.passes[splat.pass], &splat.setup, splat.surfel,
                      frame.objects[splat.pass], &target);
        }
    }
    for (int y = clip.y0; y <= clip.y1; ++y)
    {
        const SplatPixel* row = buffer + (y - clip.y0) * tileSize;
        std::memcpy(static_cast<void*>(out.pixels + static_cast<size_t>(y) * out.width + clip.x0),
                    row, sizeof(SplatPixel) * columns);
        splatResolveRow(row, columns,
                        out.image + static_cast<ptrdiff_t>(out.height - 1 - y) * out.imageStride +
                            clip.x0);
    }
}

} // namespace

void splatTilesBegin(SplatTileFrame* frame, SplatEngine* engine, int threads)
{
    const int width = engine->buffer.width;
    const int height = engine->buffer.height;
    const long long largeTiles =
        static_cast<long long>(width) * height / (largestTileSize * largestTileSize);
    frame->tileShift = largeTiles >= static_cast<long long>(tilesPerThread) * threads
                           ? largestTileShift
                           : largestTileShift - 1;
    const int tileSize = 1 << frame->tileShift;
    frame->passes.clear();
    frame->objects.clear();
    frame->nofChunks = 0;
    frame->tilesX = (engine->buffer.width + tileSize - 1) / tileSize;
    frame->tilesY = (engine->buffer.height + tileSize - 1) / tileSize;
}

void splatTilesSetUp(SplatTileFrame* frame, SplatEngine* engine, const SplatSurfelCache* cache,
                     Object* object, WorkerPool* pool)
{
    SplatContext context;
    splatLoadContext(engine, &context);
    if (!context.drawable || cache->records.empty())
    {
        return;
    }
    const int pass = static_cast<int>(frame->passes.size());
    frame->passes.push_back(context);
    frame->objects.push_back(object);
    const int count = static_cast<int>(cache->records.size());
    const int chunks = (count + chunkSize - 1) / chunkSize;
    const int first = frame->nofChunks;
    frame->nofChunks += chunks;
    if (static_cast<int>(frame->chunks.size()) < frame->nofChunks)
    {
        frame->chunks.resize(frame->nofChunks);
    }
    const SplatContext* passContext = &frame->passes.back();
    const bool drawn = draws(context);
    const bool info = context.attributes & FrameBufferInterface::SPLAT_INFO;
    frame->staging.resize(
        std::max(frame->staging.size(), static_cast<size_t>(pool->getThreadCount())));
    pool->run(chunks,
              [=](int task, int thread)
              {
                  std::vector<SplatTileSplat>& staged = frame->staging[thread];
                  if (staged.size() < static_cast<size_t>(chunkSize))
                  {
                      staged.resize(chunkSize);
                  }
                  const int end = std::min(count, (task + 1) * chunkSize);
                  int n = 0;
                  for (int i = task * chunkSize; i < end; ++i)
                  {
                      SplatTileSplat& splat = staged[n];
                      if (splatSetUp(passContext, &cache->records[i], &splat.setup))
                      {
                          splat.surfel = cache->surfels[i];
                          splat.pass = pass;
                          ++n;
                      }
                  }
                  SplatTileChunk& chunk = frame->chunks[first + task];
                  // Splats of a pass that draws no pixel only give splat information.
                  sortChunk(frame, staged.data(), drawn ? n : 0, &chunk);
                  chunk.inOrder.assign(staged.begin(), staged.begin() + (info ? n : 0));
              });
}

void splatTilesDraw(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool)
{
    SplatBuffer& buffer = engine->buffer;
    if (buffer.width <= 0 || buffer.height <= 0)
    {
        return;
    }
    // Splat information comes in the order of the surfels, as when drawn splat by splat.
    for (int c = 0; c < frame->nofChunks; ++c)
    {
        for (const SplatTileSplat& splat : frame->chunks[c].inOrder)
        {
            splatRecordInfo(&frame->passes[splat.pass], &splat.setup, splat.surfel);
        }
    }
    const int tiles = frame->tilesX * frame->tilesY;
    SurfelGPFrameBuffer* frameBuffer = buffer.frameBuffer;
    const TileOutput out = {buffer.pixels.data(),
                            buffer.width,
                            buffer.height,
                            buffer.clearPixel,
                            frameBuffer,
                            frameBuffer->getImagePixels(),
                            frameBuffer->getImageStride()};
    pool->run(tiles, [frame, &out](int tile, int) { drawTile(*frame, out, tile); });
}
