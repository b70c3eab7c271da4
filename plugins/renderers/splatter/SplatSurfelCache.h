#pragma once

#include <QtGlobal>
#include <cstdint>
#include <utility>
#include <vector>

#include "SplatRasterizer.h"

class WorkerPool;
class SurfelCollection;

// The attributes that the set-up reads of a collection's surfels, an array for each, so that a
// frame reads no surfel through its virtual getters and reads lanes of surfels at once. The arrays
// are padded with zeros to whole lanes; a zero radius draws nothing. Filled again whenever the
// collection's revision changes.
struct SplatSurfelCache
{
    static constexpr int lanes = 8;
    quint64 revision = 0;           // no collection has it
    quint64 membershipRevision = 0; // of the list of surfels
    int count = 0;
    std::vector<SurfelInterface*> surfels;
    std::vector<float> position[3];
    std::vector<float> normal[3];
    std::vector<float> radius;
    std::vector<uint32_t> diffuseColor;
    std::vector<uint32_t> specularColor;
    std::vector<int32_t> flags;
    std::vector<float> ambientCoefficient;
    std::vector<float> diffuseCoefficient;
    std::vector<float> specularCoefficient;
    std::vector<int32_t> exponent;
    // Attributes that all surfels share bit for bit, as scans mostly share their lighting
    // values: the set-up reads only the first, so a frame reads less memory. By the index of the
    // attribute from radius on, in the order above.
    static constexpr int nofShareable = 8;
    bool shared[nofShareable] = {};
    // What one range of surfels shares: the bits of its first value of each shareable
    // attribute, and whether all its values have them; scratch of the update.
    struct RangeShares
    {
        uint32_t first[nofShareable];
        bool same[nofShareable];
    };
    std::vector<RangeShares> rangeShares;
    // The collection's count of value changes when it was read, and its surfels by address with
    // their index (for the membership revision given), so that after a few changes only the
    // changed surfels are read again.
    quint64 valueChanges = 0;
    quint64 addressesMembership = 0;
    std::vector<std::pair<const SurfelInterface*, int>> byAddress;
    unsigned long long lastUse = 0; // the frame that last drew it
};

// Brings the cache up to the collection's surfels; the attributes are read in parallel.
void splatUpdateCache(SplatSurfelCache* cache, SurfelCollection* collection, WorkerPool* pool);
