#include "SplatTiles.h"

#include <algorithm>
#include <cstring>

#include "SplatSurfelCache.h"
#include "SplatThreadPool.h"
#include "SurfelGPFrameBuffer.h"

namespace
{

const int tileSize = SplatTileFrame::tileSize;
const int chunkSize = SplatTileFrame::chunkSize;

bool draws(const SplatContext& pass)
{
    return pass.attributes & (FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR);
}

// Tile rectangle of a splat's pixel rectangle.
SplatRect tilesOf(const SplatRect& rect)
{
    return {rect.x0 / tileSize, rect.y0 / tileSize, rect.x1 / tileSize, rect.y1 / tileSize};
}

// Counts the splat in every tile it touches.
void countTiles(const SplatTileFrame* frame, const SplatTileSplat& splat, uint32_t* counts)
{
    const SplatRect t = tilesOf(splat.setup.rect);
    for (int ty = t.y0; ty <= t.y1; ++ty)
    {
        for (int tx = t.x0; tx <= t.x1; ++tx)
        {
            ++counts[ty * frame->tilesX + tx];
        }
    }
}

void scatterChunk(SplatTileFrame* frame, int chunk)
{
    const int tiles = frame->tilesX * frame->tilesY;
    uint32_t* next = frame->counts.data() + static_cast<size_t>(chunk) * tiles;
    for (const SplatTileSplat& splat : frame->chunks[chunk])
    {
        if (!draws(frame->passes[splat.pass]))
        {
            continue;
        }
        const SplatRect t = tilesOf(splat.setup.rect);
        for (int ty = t.y0; ty <= t.y1; ++ty)
        {
            for (int tx = t.x0; tx <= t.x1; ++tx)
            {
                frame->sorted[next[ty * frame->tilesX + tx]++] = splat;
            }
        }
    }
}

// Turns the counts into each chunk's first place in every tile's run, so that a tile
// lists its splats chunk by chunk, in the order they were set up.
void placeRuns(SplatTileFrame* frame)
{
    const int tiles = frame->tilesX * frame->tilesY;
    frame->tileStart.resize(static_cast<size_t>(tiles) + 1);
    uint32_t running = 0;
    for (int t = 0; t < tiles; ++t)
    {
        frame->tileStart[t] = running;
        for (int c = 0; c < frame->nofChunks; ++c)
        {
            uint32_t& count = frame->counts[static_cast<size_t>(c) * tiles + t];
            const uint32_t n = count;
            count = running;
            running += n;
        }
    }
    frame->tileStart[tiles] = running;
    frame->sorted.resize(running);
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
    SplatPixel buffer[tileSize * tileSize];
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
    for (uint32_t r = frame.tileStart[tile]; r < frame.tileStart[tile + 1]; ++r)
    {
        const SplatTileSplat& splat = frame.sorted[r];
        splatDraw(&frame.passes[splat.pass], &splat.setup, splat.surfel, frame.objects[splat.pass],
                  &target);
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

void splatTilesBegin(SplatTileFrame* frame, SplatEngine* engine)
{
    frame->passes.clear();
    frame->objects.clear();
    frame->nofChunks = 0;
    frame->tilesX = (engine->buffer.width + tileSize - 1) / tileSize;
    frame->tilesY = (engine->buffer.height + tileSize - 1) / tileSize;
}

void splatTilesSetUp(SplatTileFrame* frame, SplatEngine* engine, const SplatSurfelCache* cache,
                     Object* object, SplatThreadPool* pool)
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
    const int tiles = frame->tilesX * frame->tilesY;
    frame->counts.resize(static_cast<size_t>(frame->nofChunks) * tiles);
    const bool drawn = draws(context);
    pool->run(chunks,
              [=](int chunk)
              {
                  std::vector<SplatTileSplat>& splats = frame->chunks[first + chunk];
                  splats.clear();
                  uint32_t* counts =
                      frame->counts.data() + static_cast<size_t>(first + chunk) * tiles;
                  std::fill(counts, counts + tiles, 0u);
                  const int end = std::min(count, (chunk + 1) * chunkSize);
                  SplatTileSplat splat;
                  splat.pass = pass;
                  for (int i = chunk * chunkSize; i < end; ++i)
                  {
                      if (splatSetUp(passContext, &cache->records[i], &splat.setup))
                      {
                          splat.surfel = cache->surfels[i];
                          splats.push_back(splat);
                          if (drawn)
                          {
                              countTiles(frame, splat, counts);
                          }
                      }
                  }
              });
}

void splatTilesDraw(SplatTileFrame* frame, SplatEngine* engine, SplatThreadPool* pool)
{
    SplatBuffer& buffer = engine->buffer;
    if (buffer.width <= 0 || buffer.height <= 0)
    {
        return;
    }
    // Splat information comes in the order of the surfels, as when drawn splat by splat.
    for (int c = 0; c < frame->nofChunks; ++c)
    {
        for (const SplatTileSplat& splat : frame->chunks[c])
        {
            splatRecordInfo(&frame->passes[splat.pass], &splat.setup, splat.surfel);
        }
    }
    const int tiles = frame->tilesX * frame->tilesY;
    placeRuns(frame);
    pool->run(frame->nofChunks, [frame](int chunk) { scatterChunk(frame, chunk); });

    SurfelGPFrameBuffer* frameBuffer = buffer.frameBuffer;
    const TileOutput out = {buffer.pixels.data(),
                            buffer.width,
                            buffer.height,
                            buffer.clearPixel,
                            frameBuffer,
                            frameBuffer->getImagePixels(),
                            frameBuffer->getImageStride()};
    pool->run(tiles, [frame, &out](int tile) { drawTile(*frame, out, tile); });
}
