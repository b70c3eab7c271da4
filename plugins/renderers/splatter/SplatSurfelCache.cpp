#include "SplatSurfelCache.h"

#include <algorithm>

#include "model/SurfelCollection.h"
#include "services/WorkerPool.h"

namespace
{

const int surfelsPerTask = 16384;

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
    cache->revision = collection->getRevision();
}
