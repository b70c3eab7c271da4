/*
 * Copies the attributes of a collection's surfels into one array per attribute and keeps them in
 * step with the collection's revisions. An update does nothing when the revision is unchanged,
 * reads only the logged changes when they are few and the list is the same, and otherwise refills
 * the arrays in parallel, walking the linked list only if it changed. Both ways of reading also
 * maintain the flags that tell which attributes have the same bits in every surfel. The revisions
 * are recorded last, once the arrays hold the values they stand for.
 */
#include "SplatSurfelCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "model/SurfelCollection.h"
#include "services/WorkerPool.h"

namespace
{

// A multiple of walkStep (16 * 1024), so each full range ends on a count that the walk publishes,
// and its reader need not wait for a later one.
const int surfelsPerTask = 16384;
// How often the walk along the list tells the readers how far it got.
const int walkStep = 1024;

// Compared as bits, a NaN equals itself and 0.0 differs from -0.0, so a shared attribute can be
// replaced by its first value without changing any result. The copy through memcpy avoids reading
// a float through an integer pointer.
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

// The bits of a record's shareable attributes, in the cache's order.
void shareableBits(const SplatSurfelRecord& record, uint32_t* bits)
{
    // The indices follow SplatSurfelArrays::Shareable, from radius at 0 to exponent at 7. A new
    // shareable attribute needs the same place in both and a larger nofShareable.
    bits[0] = bitsOf(record.radius);
    bits[1] = bitsOf(static_cast<uint32_t>(record.diffuseColor));
    bits[2] = bitsOf(static_cast<uint32_t>(record.specularColor));
    bits[3] = bitsOf(static_cast<int32_t>(record.flags));
    bits[4] = bitsOf(record.ambientCoefficient);
    bits[5] = bitsOf(record.diffuseCoefficient);
    bits[6] = bitsOf(record.specularCoefficient);
    bits[7] = bitsOf(static_cast<int32_t>(record.exponent));
}

// Writes slot i of each array without growing it, so the arrays must already be long enough.
// Parallel tasks may call it without a lock as long as their indices differ.
void store(SplatSurfelCache* cache, int i, const SplatSurfelRecord& record)
{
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

// The record of the cached surfel i.
SplatSurfelRecord stored(const SplatSurfelCache* cache, int i)
{
    SplatSurfelRecord record;
    for (int k = 0; k < 3; ++k)
    {
        record.position[k] = cache->position[k][i];
        record.normal[k] = cache->normal[k][i];
    }
    record.radius = cache->radius[i];
    record.diffuseColor = cache->diffuseColor[i];
    record.specularColor = cache->specularColor[i];
    record.flags = cache->flags[i];
    record.ambientCoefficient = cache->ambientCoefficient[i];
    record.diffuseCoefficient = cache->diffuseCoefficient[i];
    record.specularCoefficient = cache->specularCoefficient[i];
    record.exponent = cache->exponent[i];
    return record;
}

// Reads again only the surfels whose values changed since the cache was filled, when they are
// few and the list of surfels is the cache's; false when the whole collection must be read.
bool updateChangedSurfels(SplatSurfelCache* cache, SurfelCollection* collection, bool listKept)
{
    // The list must be the cached one, or the indices would point at other surfels, and there must
    // be a surfel 0 to compare with. The limit is one surfel in 64: of 1,000,000 surfels up to
    // 15,625 changes are read here, while below 64 surfels the limit is 0 and any logged change
    // leads to a full read.
    const SurfelInterface* const* begin = nullptr;
    const SurfelInterface* const* end = nullptr;
    if (!listKept || cache->count == 0 ||
        !collection->getChangedSurfels(cache->valueChanges, begin, end) ||
        end - begin > cache->count / 64)
    {
        return false;
    }
    // The sorted addresses depend on membership alone, so successive value changes reuse them and
    // the sort is paid once per list.
    if (cache->addressesMembership != cache->membershipRevision ||
        cache->byAddress.size() != static_cast<std::size_t>(cache->count))
    {
        cache->byAddress.resize(static_cast<std::size_t>(cache->count));
        for (int i = 0; i < cache->count; ++i)
        {
            cache->byAddress[static_cast<std::size_t>(i)] = {
                cache->surfels[static_cast<std::size_t>(i)], i};
        }
        std::sort(cache->byAddress.begin(), cache->byAddress.end());
        cache->addressesMembership = cache->membershipRevision;
    }
    // A value that all surfels shared stops being shared when a changed surfel leaves it.
    uint32_t sharedBits[SplatSurfelCache::nofShareable];
    // Taken before the loop overwrites anything, because surfel 0 may itself be among the changed
    // ones. Where an attribute is shared, these are the bits of every cached surfel.
    shareableBits(stored(cache, 0), sharedBits);
    for (const SurfelInterface* const* changed = begin; changed != end; ++changed)
    {
        // The 0 only completes the pair; the comparison looks at addresses alone.
        const auto found = std::lower_bound(
            cache->byAddress.begin(), cache->byAddress.end(), std::make_pair(*changed, 0),
            [](const std::pair<const SurfelInterface*, int>& a,
               const std::pair<const SurfelInterface*, int>& b)
            { return std::less<const SurfelInterface*>()(a.first, b.first); });
        // Returning halfway leaves some surfels already stored, but the full read that follows
        // rewrites every slot and every flag.
        if (found == cache->byAddress.end() || found->first != *changed)
        {
            // Not one of the cached surfels: the log and the list disagree.
            return false;
        }
        SplatSurfelRecord record;
        splatReadSurfel(const_cast<SurfelInterface*>(*changed), &record);
        store(cache, found->second, record);
        uint32_t bits[SplatSurfelCache::nofShareable];
        shareableBits(record, bits);
        for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
        {
            // A flag can only fall here. If every surfel ends up with the same new value it still
            // stays false until a full read, which costs memory traffic but gives the same splats.
            cache->shared[k] = cache->shared[k] && bits[k] == sharedBits[k];
        }
    }
    return true;
}

} // namespace

void splatUpdateCache(SplatSurfelCache* cache, SurfelCollection* collection, WorkerPool* pool)
{
    // The collection's revision stands for both its values and its list, so equality skips even
    // the count.
    if (cache->revision == collection->getRevision())
    {
        return;
    }
    const int count = static_cast<int>(collection->getNofSurfels());
    // A stroke changes values only: the list of surfels stays and only their values are read
    // again, without the walk along a million linked surfels; a stamp's few surfels alone.
    const bool listKept = cache->membershipRevision == collection->getMembershipRevision() &&
                          cache->surfels.size() == static_cast<std::size_t>(count);
    // The membership revision needs no update on this way, since success requires that it already
    // matched.
    if (updateChangedSurfels(cache, collection, listKept))
    {
        cache->revision = collection->getRevision();
        cache->valueChanges = collection->getValueChanges();
        return;
    }
    const int lanes = SplatSurfelCache::lanes;
    // Rounds up to whole lanes: 17 surfels give (17 + 7) / 8 * 8 = 24 slots. The surfel pointers
    // are not padded, as they are read one at a time.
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
    // With a kept list the pointers are already in place, so the readers start without waiting.
    std::atomic<int> walked(listKept ? count : 0);
    // The tasks use locals by reference, so run must not return before they are done. Readers spin
    // until task 0 has passed their range, so task 0 has to be started first or on another thread.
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
                              // The release store pairs with the readers' acquire load: whoever
                              // sees i also sees the i pointers written before it.
                              walked.store(i, std::memory_order_release);
                          }
                      }
                      // Needed when count is no multiple of walkStep: of 40,000 surfels the last
                      // step publishes 39,936, and without this store the last reader would wait
                      // forever.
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
                      store(cache, i, record);
                      uint32_t bits[SplatSurfelCache::nofShareable];
                      shareableBits(record, bits);
                      for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
                      {
                          // The range's first surfel sets the reference, so leftovers of an
                          // earlier update in the reused scratch have no effect.
                          if (i == begin)
                          {
                              range.first[k] = bits[k];
                              range.same[k] = true;
                          }
                          range.same[k] = range.same[k] && bits[k] == range.first[k];
                      }
                  }
              });
    // Uniform ranges are not enough: if one holds only 5 and the next only 7, both are the same
    // within themselves, yet the first values differ and the attribute is not shared. With no
    // ranges nothing is shared, and shares[0] is not touched.
    for (int k = 0; k < SplatSurfelCache::nofShareable; ++k)
    {
        bool shared = ranges > 0;
        for (const RangeShares& range : shares)
        {
            shared = shared && range.same[k] && range.first[k] == shares[0].first[k];
        }
        cache->shared[k] = shared;
    }
    // Read after the surfels, so the collection must not change during the update; a change in
    // between would be recorded as already read.
    cache->revision = collection->getRevision();
    cache->valueChanges = collection->getValueChanges();
    cache->membershipRevision = collection->getMembershipRevision();
}
