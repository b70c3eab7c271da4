/*
 * Gives each distinct surfel pointer a number by keeping the surfels in a list and their numbers,
 * plus one, in a hash table probed slot by slot. insert grows both through reserve, which calls
 * rehash when the table is too small. Only the addresses are used; no surfel is dereferenced.
 */
#include "SurfelPointerIndex.h"

void SurfelPointerIndex::reserve(int n)
{
    // Kept at most half full, so probe chains stay short.
    const std::size_t needed = (surfels.size() + static_cast<std::size_t>(n)) * 2;
    if (needed > table.size())
    {
        // Growing by four keeps the rehashing of a long stroke short.
        std::size_t capacity = table.empty() ? 4096 : table.size();
        // Multiplying 4096 by 4 keeps the capacity a power of two, which the mask relies on. For
        // 3000 surfels in an empty index, 6000 slots are needed and 16384 are made.
        while (capacity < needed)
        {
            capacity *= 4;
        }
        rehash(capacity);
    }
    if (surfels.size() + static_cast<std::size_t>(n) > surfels.capacity())
    {
        surfels.reserve(surfels.size() + static_cast<std::size_t>(n) + surfels.capacity() / 2);
    }
}

int SurfelPointerIndex::insert(SurfelInterface* surfel, bool* added)
{
    // Callers reserve for their batches, so this rarely has to grow.
    if ((surfels.size() + 1) * 2 > table.size() || surfels.size() == surfels.capacity())
    {
        // Has to run before slotOf, because rehash changes the mask. It also creates the first
        // table, so the probing below always meets a free slot and ends.
        reserve(1);
    }
    for (std::size_t slot = slotOf(surfel);; slot = (slot + 1) & mask)
    {
        const int entry = table[slot];
        if (entry == 0)
        {
            surfels.push_back(surfel);
            table[slot] = static_cast<int>(surfels.size());
            *added = true;
            // entry is 0 here, so this is the index of the surfel just appended.
            return entry + static_cast<int>(surfels.size()) - 1;
        }
        if (surfels[entry - 1] == surfel)
        {
            *added = false;
            return entry - 1;
        }
    }
}

void SurfelPointerIndex::rehash(std::size_t capacity)
{
    table.assign(capacity, 0);
    mask = capacity - 1;
    for (std::size_t i = 0; i < surfels.size(); ++i)
    {
        std::size_t slot = slotOf(surfels[i]);
        // The list holds no duplicates, so looking for a free slot is enough.
        while (table[slot] != 0)
        {
            slot = (slot + 1) & mask;
        }
        table[slot] = static_cast<int>(i) + 1;
    }
}

std::vector<SurfelInterface*> SurfelPointerIndex::takeSurfels()
{
    std::vector<SurfelInterface*> result;
    result.swap(surfels);
    std::vector<int>().swap(table);
    // The index is empty again; the next insert builds a new table and numbers from 0.
    mask = 0;
    return result;
}
