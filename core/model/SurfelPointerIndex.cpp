#include "SurfelPointerIndex.h"

void SurfelPointerIndex::reserve(int n)
{
    // Kept at most half full, so probe chains stay short.
    const std::size_t needed = static_cast<std::size_t>(count + n) * 2;
    if (needed > table.size())
    {
        // Growing by four keeps the rehashing of a long stroke short.
        std::size_t capacity = table.empty() ? 4096 : table.size();
        while (capacity < needed)
        {
            capacity *= 4;
        }
        rehash(capacity);
    }
}

int SurfelPointerIndex::insert(const SurfelInterface* surfel, bool* added)
{
    reserve(1);
    for (std::size_t slot = slotOf(surfel);; slot = (slot + 1) & mask)
    {
        Slot& entry = table[slot];
        if (entry.surfel == surfel)
        {
            *added = false;
            return entry.number;
        }
        if (entry.surfel == nullptr)
        {
            entry.surfel = surfel;
            entry.number = count;
            *added = true;
            return count++;
        }
    }
}

void SurfelPointerIndex::rehash(std::size_t capacity)
{
    std::vector<Slot> old(capacity, Slot{nullptr, 0});
    old.swap(table);
    mask = capacity - 1;
    for (const Slot& entry : old)
    {
        if (entry.surfel == nullptr)
        {
            continue;
        }
        std::size_t slot = slotOf(entry.surfel);
        while (table[slot].surfel != nullptr)
        {
            slot = (slot + 1) & mask;
        }
        table[slot] = entry;
    }
}

void SurfelPointerIndex::clear()
{
    std::vector<Slot>().swap(table);
    mask = 0;
    count = 0;
}
