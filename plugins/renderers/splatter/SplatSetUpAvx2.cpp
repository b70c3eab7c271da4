// The set-up of eight surfels at once. Only this file is compiled for AVX2, and only its entry
// point is called from outside, when the processor has AVX2; everything else in it has internal
// linkage.
#include "SplatSetUpBatch.h"

#if defined(__AVX2__)

#include <cstddef>
#include <immintrin.h>

#include "SplatSetUpLanes.h"

namespace
{

struct F8
{
    __m256 v;
    F8() = default;
    F8(float x) : v(_mm256_set1_ps(x)) {}
    explicit F8(__m256 x) : v(x) {}
};

struct M8
{
    __m256 v;
};

struct I8
{
    __m256i v;
};

F8 operator+(F8 a, F8 b)
{
    return F8(_mm256_add_ps(a.v, b.v));
}
F8 operator-(F8 a, F8 b)
{
    return F8(_mm256_sub_ps(a.v, b.v));
}
F8 operator*(F8 a, F8 b)
{
    return F8(_mm256_mul_ps(a.v, b.v));
}
F8 operator/(F8 a, F8 b)
{
    return F8(_mm256_div_ps(a.v, b.v));
}
// Flips the sign bit, as negating a float does.
F8 operator-(F8 a)
{
    return F8(_mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f)));
}
// Ordered comparisons: false where either side is not a number, as in C++.
M8 operator<(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)};
}
M8 operator>(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)};
}
M8 operator>=(F8 a, F8 b)
{
    return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)};
}
M8 operator&(M8 a, M8 b)
{
    return {_mm256_and_ps(a.v, b.v)};
}
M8 operator|(M8 a, M8 b)
{
    return {_mm256_or_ps(a.v, b.v)};
}
M8 operator!(M8 a)
{
    return {_mm256_xor_ps(a.v, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))};
}

F8 lanesSqrt(F8 x)
{
    return F8(_mm256_sqrt_ps(x.v));
}
F8 lanesFloor(F8 x)
{
    return F8(_mm256_floor_ps(x.v));
}
F8 lanesAbs(F8 x)
{
    return F8(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), x.v));
}
// b > a ? b : a is a < b ? b : a, also for numbers that are not.
F8 lanesMax(F8 a, F8 b)
{
    return F8(_mm256_max_ps(b.v, a.v));
}
F8 lanesSelect(M8 m, F8 a, F8 b)
{
    return F8(_mm256_blendv_ps(b.v, a.v, m.v));
}
bool lanesNone(M8 m)
{
    return _mm256_movemask_ps(m.v) == 0;
}
M8 lanesTest(I8 x, int bits)
{
    const __m256i zero =
        _mm256_cmpeq_epi32(_mm256_and_si256(x.v, _mm256_set1_epi32(bits)), _mm256_setzero_si256());
    return !M8{_mm256_castsi256_ps(zero)};
}
I8 lanesHalve(I8 x)
{
    return {_mm256_srai_epi32(x.v, 1)};
}
bool lanesAnyAbove(I8 x)
{
    return _mm256_movemask_epi8(_mm256_cmpgt_epi32(x.v, _mm256_setzero_si256())) != 0;
}
F8 lanesByte(I8 x, int shift)
{
    const __m256i shifted = _mm256_srl_epi32(x.v, _mm_cvtsi32_si128(shift));
    return F8(_mm256_cvtepi32_ps(_mm256_and_si256(shifted, _mm256_set1_epi32(0xff))));
}

F8 load(const float* p)
{
    return F8(_mm256_loadu_ps(p));
}
I8 load(const int32_t* p)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
I8 load(const uint32_t* p)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}

// Turns eight rows of eight floats into eight columns.
void transpose(__m256* r)
{
    const __m256 t0 = _mm256_unpacklo_ps(r[0], r[1]);
    const __m256 t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const __m256 t2 = _mm256_unpacklo_ps(r[2], r[3]);
    const __m256 t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const __m256 t4 = _mm256_unpacklo_ps(r[4], r[5]);
    const __m256 t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const __m256 t6 = _mm256_unpacklo_ps(r[6], r[7]);
    const __m256 t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 u1 = _mm256_shuffle_ps(t0, t2, 0xee);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 u3 = _mm256_shuffle_ps(t1, t3, 0xee);
    const __m256 u4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 u5 = _mm256_shuffle_ps(t4, t6, 0xee);
    const __m256 u6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 u7 = _mm256_shuffle_ps(t5, t7, 0xee);
    r[0] = _mm256_permute2f128_ps(u0, u4, 0x20);
    r[1] = _mm256_permute2f128_ps(u1, u5, 0x20);
    r[2] = _mm256_permute2f128_ps(u2, u6, 0x20);
    r[3] = _mm256_permute2f128_ps(u3, u7, 0x20);
    r[4] = _mm256_permute2f128_ps(u0, u4, 0x31);
    r[5] = _mm256_permute2f128_ps(u1, u5, 0x31);
    r[6] = _mm256_permute2f128_ps(u2, u6, 0x31);
    r[7] = _mm256_permute2f128_ps(u3, u7, 0x31);
}

// The words of a splat as the set-up writes them.
static_assert(sizeof(SplatSetup) == 23 * 4 && offsetof(SplatSetup, b) == 8 * 4 &&
                  offsetof(SplatSetup, colour) + 2 * 4 == 16 * 4 &&
                  offsetof(SplatSetup, rect) == 17 * 4 && offsetof(SplatSetup, surfel) == 21 * 4 &&
                  offsetof(SplatSetup, pass) == 22 * 4 &&
                  offsetof(SplatSetup, clipped) == 22 * 4 + 2,
              "the set-up knows the splat record");

} // namespace

int splatSetUpBatchAvx2(const SplatContext* context, SplatLights lights,
                        const SplatSurfelArrays& surfels, int begin, int end, int pass,
                        SplatSetup* out)
{
    const int lanes = 8;
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    int n = 0;
    for (int i = begin; i < end; i += lanes)
    {
        const SplatLaneSurfels<F8, I8> lane = {
            {load(surfels.position[0] + i), load(surfels.position[1] + i),
             load(surfels.position[2] + i)},
            {load(surfels.normal[0] + i), load(surfels.normal[1] + i), load(surfels.normal[2] + i)},
            load(surfels.radius + i),
            load(surfels.diffuseColor + i),
            load(surfels.specularColor + i),
            load(surfels.flags + i),
            load(surfels.ambientCoefficient + i),
            load(surfels.diffuseCoefficient + i),
            load(surfels.specularCoefficient + i),
            load(surfels.exponent + i)};
        // The lanes of surfels before the end.
        const M8 inside = {
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(end - i), laneIndex))};
        SplatLaneSetUps<F8, M8> s;
        lanesSetUp<F8, M8, I8>(*context, lights, lane, inside, &s);
        int drawn = _mm256_movemask_ps(s.valid.v);
        if (drawn == 0)
        {
            continue;
        }
        // Each lane's splat as three rows of eight words, turned from the lanes of the fields.
        const __m256i laneSurfels = _mm256_add_epi32(_mm256_set1_epi32(i), laneIndex);
        const __m256i passAndClipped = _mm256_or_si256(
            _mm256_set1_epi32(pass),
            _mm256_and_si256(_mm256_castps_si256(s.clipped.v), _mm256_set1_epi32(1 << 16)));
        __m256 rows[3][8] = {
            {s.xs.v, s.ys.v, s.z.v, s.zNear.v, s.zFar.v, s.depthSlopeX.v, s.depthSlopeY.v, s.a.v},
            {s.b.v, s.cc.v, s.weightScale.v, s.normal[0].v, s.normal[1].v, s.normal[2].v,
             s.colour[0].v, s.colour[1].v},
            {s.colour[2].v, _mm256_castsi256_ps(_mm256_cvttps_epi32(s.x0.v)),
             _mm256_castsi256_ps(_mm256_cvttps_epi32(s.y0.v)),
             _mm256_castsi256_ps(_mm256_cvttps_epi32(s.x1.v)),
             _mm256_castsi256_ps(_mm256_cvttps_epi32(s.y1.v)), _mm256_castsi256_ps(laneSurfels),
             _mm256_castsi256_ps(passAndClipped), _mm256_setzero_ps()}};
        for (__m256* block : rows)
        {
            transpose(block);
        }
        while (drawn != 0)
        {
            const int l = __builtin_ctz(static_cast<unsigned>(drawn));
            drawn &= drawn - 1;
            // The third row's last word falls on the next splat, written after this one; the
            // caller leaves room for it after the last.
            float* splat = reinterpret_cast<float*>(out + n++);
            _mm256_storeu_ps(splat, rows[0][l]);
            _mm256_storeu_ps(splat + 8, rows[1][l]);
            _mm256_storeu_ps(splat + 16, rows[2][l]);
        }
    }
    return n;
}

#else

// Without AVX2 the vector set-up is never chosen.
int splatSetUpBatchAvx2(const SplatContext* context, SplatLights lights,
                        const SplatSurfelArrays& surfels, int begin, int end, int pass,
                        SplatSetup* out)
{
    return splatSetUpBatchScalar(context, lights, surfels, begin, end, pass, out);
}

#endif
