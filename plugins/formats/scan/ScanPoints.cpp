#include "ScanPoints.h"

#include <cmath>
#include <cstring>

namespace
{

// The opaque grey of a new surfel and lighting coefficients that stay below white under the
// full light, with a narrow highlight.
const float defaults[ScanPoints::FieldCount] = {
    0, 0, 0, 0, 0, 1, 204, 204, 204, 255, 0, 204, 204, 204, 0.25f, 0.7f, 0.3f, 16.0f, 0, 0};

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
