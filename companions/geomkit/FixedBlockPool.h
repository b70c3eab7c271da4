#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

// Hands out blocks of one size from large chunks, so that a model of a million surfels costs
// little more than the surfels themselves (the general heap adds a header and rounding to
// every small object). Freed blocks are reused; when no block is in use any more, all chunks
// but one go back to the heap.
template <std::size_t BlockSize> class FixedBlockPool
{
public:
    static constexpr std::size_t requestedSize = BlockSize;
    static constexpr std::size_t blockSize =
        (BlockSize + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    static constexpr std::size_t blocksPerChunk = 4096;

    FixedBlockPool() = default;
    FixedBlockPool(const FixedBlockPool&) = delete;
    FixedBlockPool& operator=(const FixedBlockPool&) = delete;
    ~FixedBlockPool()
    {
        for (void* chunk : chunks)
        {
            ::operator delete(chunk);
        }
    }

    void* allocate()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++live;
        if (freeList != nullptr)
        {
            FreeBlock* block = freeList;
            freeList = block->next;
            return block;
        }
        // Fresh blocks come from the newest chunk in address order, touched only when used.
        if (unused == unusedEnd)
        {
            addChunk();
        }
        void* block = unused;
        unused += blockSize;
        return block;
    }

    void release(void* pointer)
    {
        if (pointer == nullptr)
        {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        FreeBlock* block = static_cast<FreeBlock*>(pointer);
        block->next = freeList;
        freeList = block;
        if (--live == 0 && chunks.size() > 1)
        {
            shrinkToOneChunk();
        }
    }

    std::size_t getLiveCount() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return live;
    }

    std::size_t getChunkCount() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return chunks.size();
    }

private:
    struct FreeBlock
    {
        FreeBlock* next;
    };
    static_assert(BlockSize >= sizeof(FreeBlock), "a block must hold the free-list link");

    void addChunk()
    {
        void* chunk = ::operator new(blockSize* blocksPerChunk);
        chunks.push_back(chunk);
        useChunk(chunk);
    }

    void useChunk(void* chunk)
    {
        unused = static_cast<unsigned char*>(chunk);
        unusedEnd = unused + blockSize * blocksPerChunk;
    }

    void shrinkToOneChunk()
    {
        for (std::size_t i = 1; i < chunks.size(); ++i)
        {
            ::operator delete(chunks[i]);
        }
        chunks.resize(1);
        chunks.shrink_to_fit();
        freeList = nullptr;
        useChunk(chunks[0]);
    }

    mutable std::mutex mutex;
    FreeBlock* freeList = nullptr;
    unsigned char* unused = nullptr;
    unsigned char* unusedEnd = nullptr;
    std::vector<void*> chunks;
    std::size_t live = 0;
};

// Class-specific operator new and delete of the surfel classes use these. Objects of another
// size (a subclass without its own operators) go to the general heap. Under AddressSanitizer
// everything goes to the general heap, so that use of a freed surfel is still caught.
template <typename Pool> void* allocateFromPool(Pool& pool, std::size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)pool;
    return ::operator new(size);
#else
    return size == Pool::requestedSize ? pool.allocate() : ::operator new(size);
#endif
}

template <typename Pool> void releaseToPool(Pool& pool, void* pointer, std::size_t size)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)pool;
    (void)size;
    ::operator delete(pointer);
#else
    if (size == Pool::requestedSize)
    {
        pool.release(pointer);
    }
    else
    {
        ::operator delete(pointer);
    }
#endif
}
