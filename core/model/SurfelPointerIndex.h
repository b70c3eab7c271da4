#pragma once

#include <cstddef>
#include <vector>

#include "tessalycore_export.h"

class SurfelInterface;

// Numbers surfels in the order they are first seen, keeping them in a list: an open-addressing
// table from surfel pointer to number. A stroke looks up every surfel it touches, hundreds of
// thousands of times, so the table holds only the numbers (four bytes a slot, small enough to
// stay in the cache), avoids the node allocations of the general containers, and lets the
// caller fetch the slots of the next surfels while it works on this one.
class TESSALYCORE_EXPORT SurfelPointerIndex
{
public:
    // The surfel's number; a surfel not seen before is appended to the list and *added is set.
    int insert(SurfelInterface* surfel, bool* added);
    // Room for n more surfels without growing.
    void reserve(int n);
    // Starts loading the surfel's slot into the cache.
    void prefetch(const SurfelInterface* surfel) const
    {
        if (!table.empty())
        {
            __builtin_prefetch(&table[slotOf(surfel)]);
        }
    }
    int size() const { return static_cast<int>(surfels.size()); }
    // The surfels in the order they were first seen.
    const std::vector<SurfelInterface*>& getSurfels() const { return surfels; }
    // Hands the list over and frees the table.
    std::vector<SurfelInterface*> takeSurfels();

private:
    std::size_t slotOf(const SurfelInterface* surfel) const
    {
        // Surfels are blocks of at least 16 bytes, mostly handed out one after the other:
        // neighbours in memory get neighbouring slots, which keeps a stroke over surfels stored
        // near each other in the cache. Higher address bits are folded in, so that blocks far
        // apart do not pile up on the same slots.
        const std::size_t bits = reinterpret_cast<std::size_t>(surfel) >> 4;
        return (bits ^ (bits >> 21) ^ (bits >> 37)) & mask;
    }
    void rehash(std::size_t capacity);

    std::vector<SurfelInterface*> surfels;
    // Number + 1 of the surfel in each slot; 0 for a free slot.
    std::vector<int> table;
    std::size_t mask = 0;
};
