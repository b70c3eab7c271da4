#include "SplatSurfelCache.h"

#include <algorithm>

#include "services/WorkerPool.h"
#include "model/SurfelCollection.h"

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
    // A stroke changes values only: the list stays, and walking a million linked surfels
    // would cost more than reading them all again on every core.
    if (cache->membershipRevision != collection->getMembershipRevision() ||
        surfels.size() != collection->getNofSurfels())
    {
        surfels.clear();
        surfels.reserve(collection->getNofSurfels());
        for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
             surfel = collection->getNextSurfel())
        {
            surfels.push_back(surfel);
        }
        cache->membershipRevision = collection->getMembershipRevision();
    }
    const int count = static_cast<int>(surfels.size());
    cache->records.resize(surfels.size());
    pool->run((count + surfelsPerTask - 1) / surfelsPerTask,
              [cache, count](int task, int)
              {
                  const int end = std::min(count, (task + 1) * surfelsPerTask);
                  for (int i = task * surfelsPerTask; i < end; ++i)
                  {
                      splatReadSurfel(cache->surfels[i], &cache->records[i]);
                  }
              });
    cache->revision = collection->getRevision();
}
