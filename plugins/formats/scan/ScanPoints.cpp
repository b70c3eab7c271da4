#include "ScanPoints.h"

#include <cmath>
#include <cstring>

namespace
{

// Diffuse white, opaque; the lighting coefficients of a new surfel.
const float defaults[ScanPoints::FieldCount] = {0, 0,   0,   0,   0,     1,    255,  255,  255, 255,
                                                0, 255, 255, 255, 0.25f, 0.8f, 0.4f, 0.9f, 0,   0};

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
