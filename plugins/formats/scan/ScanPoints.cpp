#include "ScanPoints.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

// The opaque grey of a new surfel and lighting coefficients that stay below white under the
// full light, with a narrow highlight.
const float defaults[ScanPoints::FieldCount] = {
    0, 0, 0, 0, 0, 1, 204, 204, 204, 255, 0, 204, 204, 204, 0.25f, 0.7f, 0.3f, 16.0f, 0, 0};

// The bits of a value, the same for 0 and -0, which are the same place.
std::uint32_t bitsOf(float value)
{
    if (value == 0.0f)
    {
        return 0;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

std::uint64_t mix(std::uint64_t hash, std::uint32_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

} // namespace

float* ScanPoints::append()
{
    values.insert(values.end(), defaults, defaults + FieldCount);
    return values.data() + values.size() - FieldCount;
}

std::size_t ScanPoints::dropInvalid()
{
    const std::size_t count = size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float* p = point(i);
        bool valid = true;
        for (int field = X; field <= NormalZ; ++field)
        {
            valid = valid && std::isfinite(p[field]);
        }
        if (valid)
        {
            if (kept != i)
            {
                std::memcpy(point(kept), p, sizeof(float) * FieldCount);
            }
            ++kept;
        }
    }
    values.resize(kept * FieldCount);
    return count - kept;
}

std::size_t ScanPoints::mergeDuplicates()
{
    const std::size_t count = size();
    const int last = hasNormals() ? NormalZ : Z;
    const auto hashOf = [last](const float* p)
    {
        std::uint64_t hash = 0;
        for (int field = X; field <= last; ++field)
        {
            hash = mix(hash, bitsOf(p[field]));
        }
        // The final mix spreads the low bits that index the table.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdull;
        return hash ^ (hash >> 33);
    };
    const auto same = [last](const float* a, const float* b)
    {
        for (int field = X; field <= last; ++field)
        {
            if (bitsOf(a[field]) != bitsOf(b[field]))
            {
                return false;
            }
        }
        return true;
    };
    // Open addressing over the points kept so far, at most half full.
    std::size_t slots = 16;
    while (slots < 2 * count)
    {
        slots *= 2;
    }
    const std::uint32_t empty = 0xffffffffu;
    std::vector<std::uint32_t> table(slots, empty);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float* p = point(i);
        std::size_t slot = hashOf(p) & (slots - 1);
        bool duplicate = false;
        while (table[slot] != empty)
        {
            if (same(point(table[slot]), p))
            {
                duplicate = true;
                break;
            }
            slot = (slot + 1) & (slots - 1);
        }
        if (duplicate)
        {
            continue;
        }
        if (kept != i)
        {
            std::memcpy(point(kept), p, sizeof(float) * FieldCount);
        }
        table[slot] = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    values.resize(kept * FieldCount);
    return count - kept;
}
