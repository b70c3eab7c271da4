#pragma once

// Packing the set lanes of a vector of eight to its front, for the files compiled for AVX2. It
// has internal linkage, as everything there.

#include <cstdint>
#include <immintrin.h>

namespace
{

// For every mask of eight lanes, the set lanes in order, one per byte.
struct SplatCompressTable
{
    uint64_t lanesOf[256];

    constexpr SplatCompressTable() : lanesOf()
    {
        for (int mask = 0; mask < 256; ++mask)
        {
            uint64_t packed = 0;
            int n = 0;
            for (int lane = 0; lane < 8; ++lane)
            {
                if (mask & (1 << lane))
                {
                    packed |= static_cast<uint64_t>(lane) << (8 * n++);
                }
            }
            lanesOf[mask] = packed;
        }
    }
};

constexpr SplatCompressTable splatCompressTable;

// The permutation that brings the lanes of the mask to the front.
inline __m256i splatCompressOrder(int mask)
{
    return _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&splatCompressTable.lanesOf[mask])));
}

// Stores the lanes that order brings to the front at list; the eight words after list are
// written, those past the mask's lanes with any values.
inline void splatCompress(__m256i values, __m256i order, int32_t* list)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list),
                        _mm256_permutevar8x32_epi32(values, order));
}

inline void splatCompress(__m256 values, __m256i order, float* list)
{
    _mm256_storeu_ps(list, _mm256_permutevar8x32_ps(values, order));
}

} // namespace
