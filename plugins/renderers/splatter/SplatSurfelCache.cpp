#include "SplatSurfelCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "model/SurfelCollection.h"
#include "services/WorkerPool.h"

namespace
{

const int surfelsPerTask = 16384;

// Whether values [begin, end) have the bits of the first value.
template <class T> bool sameBits(const std::vector<T>& values, int begin, int end)
{
    static_assert(sizeof(T) == sizeof(uint32_t), "words");
    uint32_t first;
    std::memcpy(&first, values.data(), sizeof first);
    for (int i = begin; i < end; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, values.data() + i, sizeof bits);
        if (bits != first)
        {
            return false;
        }
    }
    return true;
}

} // namespace

void splatUpdateCache(SplatSurfelCache* cache, SurfelCollection* collection, WorkerPool* pool)
{
    if (cache->revision == collection->getRevision())
    {
        return;
    }
    std::vector<SurfelInterface*>& surfels = cache->surfels;
    surfels.clear();
    surfels.reserve(collection->getNofSurfels());
    for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
         surfel = collection->getNextSurfel())
    {
        surfels.push_back(surfel);
    }
    const int count = static_cast<int>(surfels.size());
    const int lanes = SplatSurfelCache::lanes;
    const std::size_t padded = static_cast<std::size_t>((count + lanes - 1) / lanes * lanes);
    for (int k = 0; k < 3; ++k)
    {
        cache->position[k].resize(padded);
        cache->normal[k].resize(padded);
    }
    cache->radius.resize(padded);
    cache->diffuseColor.resize(padded);
    cache->specularColor.resize(padded);
    cache->flags.resize(padded);
    cache->ambientCoefficient.resize(padded);
    cache->diffuseCoefficient.resize(padded);
    cache->specularCoefficient.resize(padded);
    cache->exponent.resize(padded);
    // A shrunk collection leaves old values in the padding.
    for (std::size_t i = static_cast<std::size_t>(count); i < padded; ++i)
    {
        cache->radius[i] = 0.0f;
    }
    cache->count = count;
    pool->run((count + surfelsPerTask - 1) / surfelsPerTask,
              [cache, count](int task, int)
              {
                  const int end = std::min(count, (task + 1) * surfelsPerTask);
                  SplatSurfelRecord record;
                  for (int i = task * surfelsPerTask; i < end; ++i)
                  {
                      splatReadSurfel(cache->surfels[i], &record);
                      for (int k = 0; k < 3; ++k)
                      {
                          cache->position[k][i] = record.position[k];
                          cache->normal[k][i] = record.normal[k];
                      }
                      cache->radius[i] = record.radius;
                      cache->diffuseColor[i] = record.diffuseColor;
                      cache->specularColor[i] = record.specularColor;
                      cache->flags[i] = record.flags;
                      cache->ambientCoefficient[i] = record.ambientCoefficient;
                      cache->diffuseCoefficient[i] = record.diffuseCoefficient;
                      cache->specularCoefficient[i] = record.specularCoefficient;
                      cache->exponent[i] = record.exponent;
                  }
              });
    // Which attributes the surfels share, range by range.
    const int tasks = (count + surfelsPerTask - 1) / surfelsPerTask;
    std::atomic<bool> differs[SplatSurfelCache::nofShareable];
    for (std::atomic<bool>& attribute : differs)
    {
        attribute = count == 0;
    }
    pool->run(tasks,
              [cache, count, &differs](int task, int)
              {
                  const int begin = task * surfelsPerTask;
                  const int end = std::min(count, begin + surfelsPerTask);
                  const bool same[SplatSurfelCache::nofShareable] = {
                      sameBits(cache->radius, begin, end),
                      sameBits(cache->diffuseColor, begin, end),
                      sameBits(cache->specularColor, begin, end),
                      sameBits(cache->flags, begin, end),
                      sameBits(cache->ambientCoefficient, begin, end),
                      sameBits(cache->diffuseCoefficient, begin, end),
                      sameBits(cache->specularCoefficient, begin, end),
                      sameBits(cache->exponent, begin, end)};
                  for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
                  {
                      if (!same[k])
                      {
                          differs[k] = true;
                      }
                  }
              });
    for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
    {
        cache->shared[k] = !differs[k];
    }
    cache->revision = collection->getRevision();
}
