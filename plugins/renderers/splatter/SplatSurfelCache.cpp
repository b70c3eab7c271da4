#include "SplatSurfelCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "model/SurfelCollection.h"
#include "services/WorkerPool.h"

namespace
{

const int surfelsPerTask = 16384;
// How often the walk along the list tells the readers how far it got.
const int walkStep = 1024;

uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t bitsOf(uint32_t value)
{
    return value;
}

uint32_t bitsOf(int32_t value)
{
    return static_cast<uint32_t>(value);
}

using RangeShares = SplatSurfelCache::RangeShares;

} // namespace

void splatUpdateCache(SplatSurfelCache* cache, SurfelCollection* collection, WorkerPool* pool)
{
    if (cache->revision == collection->getRevision())
    {
        return;
    }
    const int count = static_cast<int>(collection->getNofSurfels());
    // A stroke changes values only: the list of surfels stays and only their values are read
    // again, without the walk along a million linked surfels.
    const bool listKept = cache->membershipRevision == collection->getMembershipRevision() &&
                          cache->surfels.size() == static_cast<std::size_t>(count);
    const int lanes = SplatSurfelCache::lanes;
    const std::size_t padded = static_cast<std::size_t>((count + lanes - 1) / lanes * lanes);
    cache->surfels.resize(static_cast<std::size_t>(count));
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
    // Task 0 walks along the list, which only one thread can; the others read the attributes of
    // the surfels it has passed, range by range, meanwhile.
    const int ranges = (count + surfelsPerTask - 1) / surfelsPerTask;
    std::vector<RangeShares>& shares = cache->rangeShares;
    shares.resize(static_cast<std::size_t>(ranges));
    std::atomic<int> walked(listKept ? count : 0);
    pool->run(ranges + 1,
              [cache, collection, count, listKept, &walked, &shares](int task, int)
              {
                  if (task == 0)
                  {
                      if (listKept)
                      {
                          return;
                      }
                      int i = 0;
                      for (SurfelInterface* surfel = collection->getFirstSurfel();
                           surfel != nullptr && i < count; surfel = collection->getNextSurfel())
                      {
                          cache->surfels[static_cast<std::size_t>(i++)] = surfel;
                          if (i % walkStep == 0)
                          {
                              walked.store(i, std::memory_order_release);
                          }
                      }
                      walked.store(count, std::memory_order_release);
                      return;
                  }
                  const int begin = (task - 1) * surfelsPerTask;
                  const int end = std::min(count, begin + surfelsPerTask);
                  while (walked.load(std::memory_order_acquire) < end)
                  {
                      std::this_thread::yield();
                  }
                  SplatSurfelRecord record;
                  RangeShares& range = shares[static_cast<std::size_t>(task - 1)];
                  for (int i = begin; i < end; ++i)
                  {
                      splatReadSurfel(cache->surfels[static_cast<std::size_t>(i)], &record);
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
                      const uint32_t bits[SplatSurfelCache::nofShareable] = {
                          bitsOf(record.radius),
                          bitsOf(static_cast<uint32_t>(record.diffuseColor)),
                          bitsOf(static_cast<uint32_t>(record.specularColor)),
                          bitsOf(static_cast<int32_t>(record.flags)),
                          bitsOf(record.ambientCoefficient),
                          bitsOf(record.diffuseCoefficient),
                          bitsOf(record.specularCoefficient),
                          bitsOf(static_cast<int32_t>(record.exponent))};
                      for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
                      {
                          if (i == begin)
                          {
                              range.first[k] = bits[k];
                              range.same[k] = true;
                          }
                          range.same[k] = range.same[k] && bits[k] == range.first[k];
                      }
                  }
              });
    for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
    {
        bool shared = ranges > 0;
        for (const RangeShares& range : shares)
        {
            shared = shared && range.same[k] && range.first[k] == shares[0].first[k];
        }
        cache->shared[k] = shared;
    }
    cache->revision = collection->getRevision();
    cache->membershipRevision = collection->getMembershipRevision();
}
