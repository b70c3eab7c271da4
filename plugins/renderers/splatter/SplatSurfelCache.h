#pragma once

#include <QtGlobal>
#include <vector>

#include "SplatRasterizer.h"

class WorkerPool;
class SurfelCollection;

// The attributes that the set-up reads of a collection's surfels, in plain arrays, so that a
// frame reads no surfel through its virtual getters. Filled again whenever the collection's
// revision changes.
struct SplatSurfelCache
{
    quint64 revision = 0; // no collection has it
    quint64 membershipRevision = 0; // of the list of surfels
    std::vector<SurfelInterface*> surfels;
    std::vector<SplatSurfelRecord> records;
    unsigned long long lastUse = 0; // the frame that last drew it
};

// Brings the cache up to the collection's surfels; the attributes are read in parallel.
void splatUpdateCache(SplatSurfelCache* cache, SurfelCollection* collection, WorkerPool* pool);
