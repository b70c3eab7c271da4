/*
 * Takes enough blocks from the pool to spill into a third chunk, then checks that they are
 * distinct, aligned, reused and given back.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "FixedBlockPool.h"

TEST(FixedBlockPool, HandsOutDistinctAlignedBlocksAndReusesFreedOnes)
{
    FixedBlockPool<60> pool;
    // The requested 60 bytes are rounded up to 64, which keeps neighbouring blocks aligned for
    // pointers.
    EXPECT_EQ(FixedBlockPool<60>::blockSize, 64u);
    std::vector<void*> blocks;
    // Two full chunks and 5 blocks more, so exactly 3 chunks are needed.
    const std::size_t n = FixedBlockPool<60>::blocksPerChunk * 2 + 5;
    for (std::size_t i = 0; i < n; ++i)
    {
        blocks.push_back(pool.allocate());
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), n);
    for (void* block : blocks)
    {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
    }
    EXPECT_EQ(pool.getLiveCount(), n);
    EXPECT_EQ(pool.getChunkCount(), 3u);

    void* freed = blocks.back();
    blocks.pop_back();
    pool.release(freed);
    // The block freed last is handed out first.
    EXPECT_EQ(pool.allocate(), freed);
    blocks.push_back(freed);

    for (void* block : blocks)
    {
        pool.release(block);
    }
    // With nothing in use the pool keeps a single chunk, and works on from it.
    EXPECT_EQ(pool.getLiveCount(), 0u);
    EXPECT_EQ(pool.getChunkCount(), 1u);
    void* again = pool.allocate();
    EXPECT_NE(again, nullptr);
    pool.release(again);
}
