#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "SplatRasterizer.h"

class WorkerPool;
struct SplatSurfelCache;

// The tiled frame: every surfel is set up once, in parallel over ranges of surfels; the splats
// are sorted into screen tiles, keeping their order; then every tile is drawn by one thread into
// a tile-sized buffer of its own that stays in its cache, and written back and resolved. Each
// pixel sees the same splats in the same order, with the same arithmetic, as when the whole
// picture is drawn splat by splat, so the picture does not depend on the tiles or the number of
// threads. Every buffer is kept from frame to frame and only grows.

// The splats that one task set up, from a range of surfels; aligned so that tasks never write
// into one cache line.
struct alignas(64) SplatTileChunk
{
    // The splats tile by tile, in the order of the surfels within each tile, a splat once in
    // every tile it touches: a tile reads one short run from each chunk instead of gathering its
    // splats from all over the frame.
    std::vector<SplatSetup> sorted;
    std::vector<uint32_t> tileStart; // per tile, into sorted; one more for the end
    // Those drawn whole, in the order of the surfels, for passes that record splat information.
    std::vector<SplatSetup> info;
    int firstInfo = 0; // index of the first in the frame buffer's splat information
};

// What one thread works in: the splats of a chunk before they are sorted, and a tile's pixels.
struct SplatTileScratch
{
    std::vector<SplatSetup> staged;
    std::vector<uint32_t> next;  // by tile
    std::vector<uint16_t> order; // of the staged splats, by tile
    std::unique_ptr<SplatPixel[]> pixels;
    std::unique_ptr<Object*[]> objects;
};

struct SplatTileFrame
{
    // Large tiles share fewer splats, small ones spread the work better over many threads.
    static constexpr int largestTileShift = 6;
    static constexpr int largestTileSize = 1 << largestTileShift;
    static_assert(largestTileSize == splatLargestTileSize, "the drawing knows the tile size");
    int tileShift = largestTileShift; // tiles are 1 << tileShift pixels wide and high
    // Surfels set up by one task: their splats stay in the core's own cache until sorted.
    static constexpr int chunkSize = 4096;
    static_assert(chunkSize <= 65536, "a chunk's splats are numbered in 16 bits");
    int threads = 1; // that draw the frame
    // The passes (objects) of the frame; contexts are kept, so that their lights keep their
    // storage.
    int nofPasses = 0;
    std::vector<SplatContext> contexts;
    std::vector<const SplatContext*> contextPointers;
    std::vector<Object*> objects;
    std::vector<SurfelInterface* const*> surfels;
    std::vector<SplatTileChunk> chunks;    // the first nofChunks are in use
    std::vector<SplatTileScratch> scratch; // by thread
    int nofChunks = 0;
    int tilesX = 0;
    int tilesY = 0;
};

// The most passes (objects) a tiled frame draws.
const int splatLargestTilePasses = 65535;

// Starts a frame drawn from scratch over the engine's current size by at most the given number
// of the pool's threads.
void splatTilesBegin(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool, int threads);
// Sets up every surfel of the cache with the engine's current object transformation, modes and
// the frame buffer's attributes, as one pass drawing the given object.
void splatTilesSetUp(SplatTileFrame* frame, SplatEngine* engine, const SplatSurfelCache* cache,
                     Object* object, WorkerPool* pool);
// Records the splat information, clears every pixel, draws every tile, and resolves the picture.
void splatTilesDraw(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool);
