#include "SurfelPointerIndex.h"

#include <cstdint>

namespace
{

std::size_t slotOf(const SurfelInterface* surfel, std::size_t mask)
{
    // Surfels are aligned blocks: drop the low bits, then spread the rest (Fibonacci hashing).
    const std::uint64_t bits = reinterpret_cast<std::uintptr_t>(surfel) >> 4;
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 20) & mask;
}

} // namespace

int SurfelPointerIndex::insert(const SurfelInterface* surfel, bool* added)
{
    // Kept at most half full, so probe chains stay short.
    if (static_cast<std::size_t>(count + 1) * 2 > keys.size())
    {
        grow();
    }
    for (std::size_t slot = slotOf(surfel, mask);; slot = (slot + 1) & mask)
    {
        if (keys[slot] == surfel)
        {
            *added = false;
            return values[slot];
        }
        if (keys[slot] == nullptr)
        {
            keys[slot] = surfel;
            values[slot] = count;
            *added = true;
            return count++;
        }
    }
}

void SurfelPointerIndex::grow()
{
    std::vector<const SurfelInterface*> oldKeys;
    std::vector<int> oldValues;
    oldKeys.swap(keys);
    oldValues.swap(values);
    const std::size_t capacity = oldKeys.empty() ? 1024 : oldKeys.size() * 2;
    keys.assign(capacity, nullptr);
    values.assign(capacity, 0);
    mask = capacity - 1;
    for (std::size_t i = 0; i < oldKeys.size(); ++i)
    {
        if (oldKeys[i] == nullptr)
        {
            continue;
        }
        std::size_t slot = slotOf(oldKeys[i], mask);
        while (keys[slot] != nullptr)
        {
            slot = (slot + 1) & mask;
        }
        keys[slot] = oldKeys[i];
        values[slot] = oldValues[i];
    }
}

void SurfelPointerIndex::clear()
{
    std::vector<const SurfelInterface*>().swap(keys);
    std::vector<int>().swap(values);
    mask = 0;
    count = 0;
}
