/*
 * Draws a frame's splats in square tiles on many threads. splatTilesBegin chooses the tile size
 * and empties the frame, splatTilesSetUp is then called for each object and sorts its splats by
 * tile in chunks of surfels, and splatTilesDraw finally records the splat information and draws
 * each tile from its run in every chunk. Chunks are numbered by pass and then by surfel and drawn
 * in that order, so the order within a tile does not depend on the threads. Tasks need no locks,
 * because each writes only its thread's scratch and its own chunk or tile.
 */
#include "SplatTiles.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SplatSetUpBatch.h"
#include "SplatSurfelCache.h"
#include "SurfelGPFrameBuffer.h"
#include "services/WorkerPool.h"

namespace
{

const int largestTileSize = SplatTileFrame::largestTileSize;
// Scratch buffers are sized by largestTileSize but addressed with a stride of 1 << tileShift, so
// the shift must not give a larger tile than the size.
const int largestTileShift = SplatTileFrame::largestTileShift;
// Tiles per thread below which smaller tiles are used.
const int tilesPerThread = 8;
// Has to be a multiple of eight, as splatSetUpBatch asks of its begin, and at most 65,536, since
// sortChunk keeps indices within a chunk in 16 bits.
const int chunkSize = SplatTileFrame::chunkSize;

bool draws(const SplatContext& pass)
{
    return pass.attributes & (FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR);
}

// Tile rectangle of a splat's pixel rectangle.
SplatRect tilesOf(const SplatRect& rect, int tileShift)
{
    // Both corners are inclusive: with a shift of 6, pixels 60 to 70 cover tiles 0 to 1. The
    // set-up has clipped the rectangle to the picture, so the tiles lie within the grid.
    return {rect.x0 >> tileShift, rect.y0 >> tileShift, rect.x1 >> tileShift, rect.y1 >> tileShift};
}

// Copies a splat without reading the memory it goes to first: the draw reads it much later.
void streamSplat(SplatSetup* to, const SplatSetup* from)
{
#if defined(__SSE2__)
    // The aligned load and the streaming store both fault on an address that is not a multiple of
    // 16, and the loop would drop a remainder.
    static_assert(sizeof(SplatSetup) % 16 == 0 && alignof(SplatSetup) == 16, "whole vectors");
    __m128i* out = reinterpret_cast<__m128i*>(to);
    const __m128i* in = reinterpret_cast<const __m128i*>(from);
    for (size_t i = 0; i < sizeof(SplatSetup) / 16; ++i)
    {
        _mm_stream_si128(out + i, _mm_load_si128(in + i));
    }
#else
    *to = *from;
#endif
}

// Puts count set-up splats into the chunk's runs per tile, keeping their order within each run:
// first their order by tile, in the thread's own cache, then the splats in that order, one after
// the other.
void sortChunk(const SplatTileFrame* frame, const SplatSetup* staged, int count,
               SplatTileChunk* chunk, SplatTileScratch* scratch)
{
    // A counting sort: count the splats per tile, sum the counts to run starts, then place them. A
    // splat over several tiles is copied into each one's run. With a count of 0 it must still run,
    // since it empties the runs that a reused chunk holds from an earlier frame.
    const int tiles = frame->tilesX * frame->tilesY;
    const int tilesX = frame->tilesX;
    const int shift = frame->tileShift;
    std::vector<uint32_t>& start = chunk->tileStart;
    start.assign(static_cast<size_t>(tiles) + 1, 0u);
    // Counting one place further on lets the sum below turn counts into starts in the same array:
    // counts 2, 0, 3 become starts 0, 2, 2, 5, where tile 1 is empty and the last entry is the
    // total.
    uint32_t* counts = start.data() + 1;
    for (int i = 0; i < count; ++i)
    {
        const SplatRect t = tilesOf(staged[i].rect, shift);
        for (int ty = t.y0; ty <= t.y1; ++ty)
        {
            for (int tx = t.x0; tx <= t.x1; ++tx)
            {
                ++counts[ty * tilesX + tx];
            }
        }
    }
    for (int t = 0; t < tiles; ++t)
    {
        start[t + 1] += start[t];
    }
    const uint32_t total = start[tiles];
    // Grows but never shrinks, so its size says nothing about how many splats are current; only
    // tileStart does.
    if (chunk->sorted.size() < total)
    {
        chunk->sorted.resize(total);
    }
    if (scratch->order.size() < total)
    {
        scratch->order.resize(total);
    }
    // Each tile's next free place; the run of tile t then starts where that of t - 1 ended.
    std::vector<uint32_t>& next = scratch->next;
    // Leaves out the last entry, which is the total and not the start of a tile.
    next.assign(start.begin(), start.end() - 1);
    uint16_t* order = scratch->order.data();
    for (int i = 0; i < count; ++i)
    {
        const SplatRect t = tilesOf(staged[i].rect, shift);
        for (int ty = t.y0; ty <= t.y1; ++ty)
        {
            for (int tx = t.x0; tx <= t.x1; ++tx)
            {
                // Going through the splats by rising i keeps each run in surfel order.
                order[next[ty * tilesX + tx]++] = static_cast<uint16_t>(i);
            }
        }
    }
    SplatSetup* sorted = chunk->sorted.data();
    for (uint32_t k = 0; k < total; ++k)
    {
        streamSplat(sorted + k, staged + order[k]);
    }
#if defined(__SSE2__)
    // Streamed stores are weakly ordered. The fence makes them visible before the end of the task
    // lets another thread draw from this chunk.
    _mm_sfence();
#endif
}

// Copies rows of the tile into the frame without reading the frame's memory first: nothing
// reads it until the frame is done.
void streamPixels(SplatPixel* to, const SplatPixel* from, int count)
{
#if defined(__SSE2__)
    // The source may have any alignment, as the load is unaligned, but the streaming store needs
    // the destination on a multiple of 16.
    static_assert(sizeof(SplatPixel) % 16 == 0, "pixel records are whole vectors");
    __m128i* out = reinterpret_cast<__m128i*>(to);
    const __m128i* in = reinterpret_cast<const __m128i*>(from);
    const int vectors = count * static_cast<int>(sizeof(SplatPixel) / 16);
    for (int i = 0; i < vectors; ++i)
    {
        _mm_stream_si128(out + i, _mm_loadu_si128(in + i));
    }
#else
    std::memcpy(static_cast<void*>(to), from, sizeof(SplatPixel) * count);
#endif
}

// The eight-byte streaming store exists only on 64-bit x86, where it matches the size of a
// pointer; elsewhere a plain copy does.
void streamObjects(Object** to, Object* const* from, int count)
{
#if defined(__SSE2__) && defined(__x86_64__)
    for (int i = 0; i < count; ++i)
    {
        _mm_stream_si64(reinterpret_cast<long long*>(to + i), reinterpret_cast<long long>(from[i]));
    }
#else
    std::copy(from, from + count, to);
#endif
}

// Stores four bytes at a time, because a tile's row of the image may start at an address that is
// not a multiple of 16.
void streamColours(QRgb* to, const QRgb* from, int count)
{
#if defined(__SSE2__)
    for (int i = 0; i < count; ++i)
    {
        _mm_stream_si32(reinterpret_cast<int*>(to + i), static_cast<int>(from[i]));
    }
#else
    std::copy(from, from + count, to);
#endif
}

// The whole frame's destinations, shared by all tile tasks; their rectangles do not overlap. The
// splat buffer has its rows in the order of y, while objects and image are flipped. Strides count
// elements, not bytes.
struct TileOutput
{
    SplatPixel* pixels; // the engine's splat buffer
    int width;
    int height;
    SplatPixel clearPixel;
    Object** objects; // the frame buffer's, image rows top down
    int objectStride;
    QRgb* image;
    int imageStride;
};

// Clears the thread's tile buffers, draws the tile's run of each chunk into them and then streams
// the finished rows out, so blending never touches the frame's memory.
void drawTile(const SplatTileFrame& frame, const TileOutput& out, int tile,
              SplatTileScratch& scratch)
{
    const int tileSize = 1 << frame.tileShift;
    SplatPixel* pixels = scratch.pixels.get();
    Object** objects = scratch.objects.get();
    const int tx = tile % frame.tilesX;
    const int ty = tile / frame.tilesX;
    // Inclusive bounds, cut at the picture's edge: at a width of 100 and tiles of 64, the second
    // tile spans 64 to 99 and has 36 columns.
    const SplatRect clip = {tx * tileSize, ty * tileSize,
                            std::min(tx * tileSize + tileSize, out.width) - 1,
                            std::min(ty * tileSize + tileSize, out.height) - 1};
    const int columns = clip.x1 - clip.x0 + 1;
    const int rows = clip.y1 - clip.y0 + 1;
    for (int y = 0; y < rows; ++y)
    {
        // Clears just the part inside the picture; rows stay tileSize apart even in a cut tile.
        std::fill(pixels + y * tileSize, pixels + y * tileSize + columns, out.clearPixel);
        std::fill(objects + y * tileSize, objects + y * tileSize + columns, nullptr);
    }
    const SplatTarget target = {pixels, tileSize, objects, tileSize, clip};
    // Each splat carries its pass number, which picks its context, object and surfel list from
    // these tables.
    const SplatPasses passes = {frame.contextPointers.data(), frame.objects.data(),
                                frame.surfels.data()};
    // Runs are short and each lies elsewhere: the start of the run after next is asked for
    // while this one is drawn.
    const int ahead = 2;
    // The loop stops at nofChunks and not at the vector's size, as chunks of earlier, larger
    // frames may follow.
    for (int c = 0; c < frame.nofChunks; ++c)
    {
        if (c + ahead < frame.nofChunks)
        {
            const SplatTileChunk& later = frame.chunks[c + ahead];
            // Asks for 256 bytes, whatever the run's length. Prefetching past the end of a short
            // or empty run does not fault, as it is only a hint.
            const char* run =
                reinterpret_cast<const char*>(later.sorted.data() + later.tileStart[tile]);
            for (int line = 0; line < 4; ++line)
            {
                __builtin_prefetch(run + 64 * line);
            }
        }
        const SplatTileChunk& chunk = frame.chunks[c];
        const uint32_t first = chunk.tileStart[tile];
        const uint32_t end = chunk.tileStart[tile + 1];
        if (first != end)
        {
            splatDrawSplats(&passes, chunk.sorted.data() + first, static_cast<int>(end - first),
                            &target);
        }
    }
    QRgb colours[largestTileSize];
    for (int y = clip.y0; y <= clip.y1; ++y)
    {
        const SplatPixel* row = pixels + (y - clip.y0) * tileSize;
        // Turns y upside down: in a picture 100 rows high, y = 0 goes to row 99.
        const int imageRow = out.height - 1 - y;
        streamPixels(out.pixels + static_cast<size_t>(y) * out.width + clip.x0, row, columns);
        streamObjects(out.objects + static_cast<ptrdiff_t>(imageRow) * out.objectStride + clip.x0,
                      objects + (y - clip.y0) * tileSize, columns);
        // Resolves from the thread's tile, not from the row just streamed out, which would have to
        // be fetched back from memory.
        splatResolveRow(row, columns, colours);
        streamColours(out.image + static_cast<ptrdiff_t>(imageRow) * out.imageStride + clip.x0,
                      colours, columns);
    }
#if defined(__SSE2__)
    // The streamed stores are done before the frame's end is announced.
    _mm_sfence();
#endif
}

// Enters the splats drawn whole into the frame buffer's splat information in the order of the
// surfels, chunk by chunk on all threads.
void recordInfo(SplatTileFrame* frame, SurfelGPFrameBuffer* frameBuffer, WorkerPool* pool)
{
    // Gives each chunk its offset by a running sum: chunks with 3, 0 and 2 entries start at 0, 3
    // and 3. The tasks can then write side by side and the order stays that of the surfels.
    int total = 0;
    for (int c = 0; c < frame->nofChunks; ++c)
    {
        frame->chunks[c].firstInfo = total;
        total += static_cast<int>(frame->chunks[c].info.size());
    }
    if (total == 0)
    {
        return;
    }
    // Reserved once for the whole frame, before the tasks start, so that they only fill in places
    // that exist.
    const int first = frameBuffer->reserveSplatInfo(total);
    pool->run(
        frame->nofChunks,
        [frame, frameBuffer, first](int c, int)
        {
            const SplatTileChunk& chunk = frame->chunks[c];
            int index = first + chunk.firstInfo;
            for (const SplatSetup& s : chunk.info)
            {
                const int bounds[4] = {s.rect.x0, s.rect.y0, s.rect.x1, s.rect.y1};
                // The set-up's b is the full factor of the mixed term, -2 v12 / det; half of it is
                // the off-diagonal entry of the symmetric matrix.
                frameBuffer->setSplatInfoAt(index++, frame->surfels[s.pass][s.surfel], s.xs, s.ys,
                                            s.z, s.a, 0.5f * s.b, s.cc, bounds);
            }
        },
        frame->threads);
}

} // namespace

// Must come before the frame's first splatTilesSetUp, because sorting depends on the tile size and
// grid chosen here.
void splatTilesBegin(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool, int threads)
{
    // Every thread of the pool may take part in a frame; its scratch is there from the start,
    // so that no later frame allocates it.
    const int tileArea = largestTileSize * largestTileSize;
    while (frame->scratch.size() < static_cast<size_t>(pool->getThreadCount()))
    {
        frame->scratch.emplace_back();
        SplatTileScratch& scratch = frame->scratch.back();
        // splatSetUpBatch gets no limit for its output, so the buffer must hold a splat for each
        // surfel of a chunk.
        scratch.staged.resize(chunkSize);
        // Room for every splat in two tiles; more grows it.
        scratch.order.resize(2 * chunkSize);
        // Left without values here; drawTile clears the part it uses before every tile.
        scratch.pixels.reset(new SplatPixel[tileArea]);
        scratch.objects.reset(new Object*[tileArea]);
    }
    const int width = engine->buffer.width;
    const int height = engine->buffer.height;
    const long long largeTiles =
        static_cast<long long>(width) * height / (largestTileSize * largestTileSize);
    frame->threads = std::max(threads, 1);
    // With 8 threads, a picture of fewer than 64 large tiles gets tiles of half the side, about
    // four times as many, so the threads share the work more evenly.
    frame->tileShift = largeTiles >= static_cast<long long>(tilesPerThread) * frame->threads
                           ? largestTileShift
                           : largestTileShift - 1;
    const int tileSize = 1 << frame->tileShift;
    // Only the counts go back to zero; contexts, chunks and their buffers keep their memory for
    // this frame.
    frame->nofPasses = 0;
    frame->nofChunks = 0;
    frame->tilesX = (width + tileSize - 1) / tileSize;
    frame->tilesY = (height + tileSize - 1) / tileSize;
}

// Adds one object as the next pass; the order of the calls is the order of drawing. An empty cache
// or a context that cannot draw adds nothing.
void splatTilesSetUp(SplatTileFrame* frame, SplatEngine* engine, const SplatSurfelCache* cache,
                     Object* object, WorkerPool* pool)
{
    if (cache->count == 0)
    {
        return;
    }
    const int pass = frame->nofPasses;
    // Growing may move the contexts, so the reference below is taken afterwards, and pointers for
    // the draw are collected only when all passes are in.
    if (static_cast<int>(frame->contexts.size()) <= pass)
    {
        frame->contexts.resize(pass + 1);
        frame->objects.resize(pass + 1);
        frame->surfels.resize(pass + 1);
    }
    SplatContext& context = frame->contexts[pass];
    splatLoadContext(engine, &context);
    // Returns before the pass is counted, so the next object takes the same slot.
    if (!context.drawable)
    {
        return;
    }
    ++frame->nofPasses;
    frame->objects[pass] = object;
    // A pointer into the cache, not a copy: the cache must stay alive and unchanged until
    // splatTilesDraw has finished.
    frame->surfels[pass] = cache->surfels.data();
    const int count = cache->count;
    const int chunks = (count + chunkSize - 1) / chunkSize;
    const int first = frame->nofChunks;
    frame->nofChunks += chunks;
    // Grown before the tasks start, since growing while they run would move chunks they are
    // writing to.
    if (static_cast<int>(frame->chunks.size()) < frame->nofChunks)
    {
        frame->chunks.resize(frame->nofChunks);
    }
    const SplatContext* passContext = &context;
    const SplatSurfelArrays arrays = splatArraysOf(cache);
    const bool drawn = draws(context);
    const bool info = context.attributes & FrameBufferInterface::SPLAT_INFO;
    pool->run(
        chunks,
        [=](int task, int thread)
        {
            std::vector<SplatSetup>& staged = frame->scratch[thread].staged;
            const int begin = task * chunkSize;
            const int end = std::min(count, begin + chunkSize);
            const int n = splatSetUpBatch(passContext, arrays, begin, end, pass, staged.data());
            SplatTileChunk& chunk = frame->chunks[first + task];
            // Splats of a pass that draws no pixel only give splat information.
            sortChunk(frame, staged.data(), drawn ? n : 0, &chunk, &frame->scratch[thread]);
            // Cleared even when no information is wanted, or recordInfo would enter splats of an
            // earlier frame.
            chunk.info.clear();
            if (info)
            {
                for (int i = 0; i < n; ++i)
                {
                    // A clipped splat is still drawn, but its rectangle no longer shows its whole
                    // extent, so it gives no information.
                    if (!staged[i].clipped)
                    {
                        chunk.info.push_back(staged[i]);
                    }
                }
            }
        },
        frame->threads);
}

// Comes last in a frame, after every object is set up. It draws even without passes, in which case
// each tile is just cleared and written out.
void splatTilesDraw(SplatTileFrame* frame, SplatEngine* engine, WorkerPool* pool)
{
    SplatBuffer& buffer = engine->buffer;
    if (buffer.width <= 0 || buffer.height <= 0)
    {
        return;
    }
    // The contexts no longer move.
    frame->contextPointers.resize(frame->nofPasses);
    for (int pass = 0; pass < frame->nofPasses; ++pass)
    {
        frame->contextPointers[pass] = &frame->contexts[pass];
    }
    SurfelGPFrameBuffer* frameBuffer = buffer.frameBuffer;
    recordInfo(frame, frameBuffer, pool);
    const int tiles = frame->tilesX * frame->tilesY;
    const TileOutput out = {buffer.pixels.data(),
                            buffer.width,
                            buffer.height,
                            buffer.clearPixel,
                            frameBuffer->getObjectPixels(),
                            frameBuffer->getSize().width(),
                            frameBuffer->getImagePixels(),
                            frameBuffer->getImageStride()};
    // The tasks hold out by reference, so it has to live until run returns. One task per tile lets
    // threads that finish early take further tiles.
    pool->run(
        tiles,
        [frame, &out](int tile, int thread)
        { drawTile(*frame, out, tile, frame->scratch[thread]); },
        frame->threads);
}
