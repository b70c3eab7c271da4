#pragma once

#include <cstdint>
#include <vector>

#include "SplatRasterizer.h"

class WorkerPool;
struct SplatSurfelCache;

// The tiled frame: every surfel is set up once, in parallel over ranges of surfels; the splats
// are sorted into screen tiles, keeping their order; then every tile is drawn by one thread into
// a tile-sized buffer that stays in the cache, and written back and resolved. Each pixel sees the
// same splats in the same order, with the same arithmetic, as when the whole picture is drawn
// splat by splat, so the picture does not depend on the tiles or the number of threads.

// A set-up splat and what it is drawn with.
struct SplatTileSplat
{
    SplatSetup setup;
    SurfelInterface* surfel;
    int pass; // index of the pass (object) it belongs to
};

// The splats that one task set up, from a range of surfels; aligned so that tasks never write
// into one cache line.
struct alignas(64) SplatTileChunk
{
    // The splats tile by tile, in the order of the surfels within each tile, a splat once in
    // every tile it touches: a tile reads one short run from each chunk instead of gathering its
    // splats from all over the frame.
    std::vector<SplatTileSplat> sorted;
    std::vector<uint32_t> tileStart; // per tile, into sorted; one more for the end
    // In the order of the surfels, kept only for passes that record splat information.
    std::vector<SplatTileSplat> inOrder;
};

struct SplatTileFrame
{
    // Large tiles share fewer splats, small ones spread the work better over many threads.
    static constexpr int largestTileShift = 6;
    static constexpr int largestTileSize = 1 << largestTileShift;
    int tileShift = largestTileShift; // tiles are 1 << tileShift pixels wide and high
    // Surfels set up by one task: their splats stay in the core's own cache until sorted.
    static constexpr int chunkSize = 4096;
    std::vector<SplatContext> passes;
    std::vector<Object*> objects;
    std::vector<SplatTileChunk> chunks; // the first nofChunks are in use
    // Where each thread sets up the splats of a chunk before sorting them into it.
    std::vector<std::vector<SplatTileSplat>> staging;
    int nofChunks = 0;
    int tilesX = 0;
    int tilesY = 0;
};

// Starts a frame drawn from scratch over the engine's current size by the given number of
// threads.
void splatTilesBegin(SplatTileFrame* frame, SplatEngine* engine, int threads);
// Sets up every surfel of the cache with the engine's current object transformation, modes and
// the frame buffer's attributes, as one pass drawing the given object.
void splatTilesSetUp(SplatTileFrame* frame, SplatEngine* engine, const SplatSurfelCache* cache,
                     Object* object, WorkerPool* pool);
// Records the splat information, clears every pixel, draws every tile, and resolves the picture.
void splatTilesDraw(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool);
