// The set-up of eight surfels at once. Only this file is compiled for AVX2, and only its entry
// point is called from outside, when the processor has AVX2; everything else in it has internal
// linkage.
#include "SplatSetUpBatch.h"

#if defined(__AVX2__)

#include <cstddef>
#include <cstring>
#include <immintrin.h>

#include "SplatLaneCompress.h"
#include "SplatSetUpLanes.h"

namespace
{

const int lanes = 8;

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

// The lanes from i on, or the first value in every lane when the surfels share it.
F8 load(const float* p, int i, bool shared)
{
    return shared ? F8(_mm256_broadcast_ss(p)) : F8(_mm256_loadu_ps(p + i));
}
template <class Word> I8 load(const Word* p, int i, bool shared)
{
    static_assert(sizeof(Word) == 4, "words");
    return shared ? I8{_mm256_set1_epi32(static_cast<int>(*p))}
                  : I8{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i))};
}

// The most surfels whose projections wait for the rest of the set-up: they stay in the cache.
const int survivorBlock = 256;
const int culledCount = 10;
const int materialCount = 7;

// What the cheap part of the set-up leaves of a block of surfels, field by field, with room for
// a vector past the last.
struct Survivors
{
    float culled[culledCount][survivorBlock + lanes];
    int32_t surfel[survivorBlock + lanes];
    int32_t material[materialCount][survivorBlock + lanes];
};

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
static_assert(sizeof(SplatSetup) == 24 * 4 && offsetof(SplatSetup, b) == 8 * 4 &&
                  offsetof(SplatSetup, colour) + 2 * 4 == 16 * 4 &&
                  offsetof(SplatSetup, rect) == 17 * 4 && offsetof(SplatSetup, surfel) == 21 * 4 &&
                  offsetof(SplatSetup, pass) == 22 * 4 &&
                  offsetof(SplatSetup, clipped) == 22 * 4 + 2,
              "the set-up knows the splat record");

// Writes the splats of the valid lanes to out in lane order, each with its surfel and the pass,
// and returns how many.
int store(const SplatLaneSetUps<F8, M8>& s, I8 surfel, int pass, SplatSetup* out)
{
    int drawn = _mm256_movemask_ps(s.valid.v);
    if (drawn == 0)
    {
        return 0;
    }
    // Each lane's splat as three rows of eight words, turned from the lanes of the fields.
    const __m256i passAndClipped =
        _mm256_or_si256(_mm256_set1_epi32(pass), _mm256_and_si256(_mm256_castps_si256(s.clipped.v),
                                                                  _mm256_set1_epi32(1 << 16)));
    __m256 rows[3][8] = {
        {s.xs.v, s.ys.v, s.z.v, s.zNear.v, s.zFar.v, s.depthSlopeX.v, s.depthSlopeY.v, s.a.v},
        {s.b.v, s.cc.v, s.weightScale.v, s.normal[0].v, s.normal[1].v, s.normal[2].v, s.colour[0].v,
         s.colour[1].v},
        {s.colour[2].v, _mm256_castsi256_ps(_mm256_cvttps_epi32(s.x0.v)),
         _mm256_castsi256_ps(_mm256_cvttps_epi32(s.y0.v)),
         _mm256_castsi256_ps(_mm256_cvttps_epi32(s.x1.v)),
         _mm256_castsi256_ps(_mm256_cvttps_epi32(s.y1.v)), _mm256_castsi256_ps(surfel.v),
         _mm256_castsi256_ps(passAndClipped), _mm256_setzero_ps()}};
    for (__m256* block : rows)
    {
        transpose(block);
    }
    int n = 0;
    while (drawn != 0)
    {
        const int l = __builtin_ctz(static_cast<unsigned>(drawn));
        drawn &= drawn - 1;
        float* splat = reinterpret_cast<float*>(out + n++);
        _mm256_storeu_ps(splat, rows[0][l]);
        _mm256_storeu_ps(splat + 8, rows[1][l]);
        _mm256_storeu_ps(splat + 16, rows[2][l]);
    }
    return n;
}

} // namespace

int splatSetUpBatchAvx2(const SplatContext* context, SplatLights lights,
                        const SplatSurfelArrays& surfels, int begin, int end, int pass,
                        SplatSetup* out)
{
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool* shared = surfels.shared;
    // The attributes of the lighting, by their index among the shareable ones.
    const void* materials[materialCount] = {surfels.diffuseColor,
                                            surfels.specularColor,
                                            surfels.flags,
                                            surfels.ambientCoefficient,
                                            surfels.diffuseCoefficient,
                                            surfels.specularCoefficient,
                                            surfels.exponent};
    Survivors survivors;
    int n = 0;
    for (int first = begin; first < end; first += survivorBlock)
    {
        // The cheap part for every surfel of the block: those that may draw go on.
        const int last = first + survivorBlock < end ? first + survivorBlock : end;
        int m = 0;
        for (int i = first; i < last; i += lanes)
        {
            const F8 position[3] = {load(surfels.position[0] + i), load(surfels.position[1] + i),
                                    load(surfels.position[2] + i)};
            const F8 normal[3] = {load(surfels.normal[0] + i), load(surfels.normal[1] + i),
                                  load(surfels.normal[2] + i)};
            const M8 inside = {
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(last - i), laneIndex))};
            SplatLaneCulled<F8> culled;
            const M8 valid = lanesCull<F8, M8, I8>(
                *context, position, normal,
                load(surfels.radius, i, shared[SplatSurfelArrays::RADIUS]), inside, &culled);
            const int mask = _mm256_movemask_ps(valid.v);
            if (mask == 0)
            {
                continue;
            }
            const __m256i order = splatCompressOrder(mask);
            const F8* fields[culledCount] = {
                &culled.view[0],   &culled.view[1], &culled.normal[0], &culled.normal[1],
                &culled.normal[2], &culled.facing,  &culled.xs,        &culled.ys,
                &culled.z,         &culled.radius};
            for (int f = 0; f < culledCount; ++f)
            {
                splatCompress(fields[f]->v, order, survivors.culled[f] + m);
            }
            splatCompress(_mm256_add_epi32(_mm256_set1_epi32(i), laneIndex), order,
                          survivors.surfel + m);
            for (int k = 0; k < materialCount; ++k)
            {
                if (!shared[SplatSurfelArrays::DIFFUSE_COLOR + k])
                {
                    splatCompress(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                      static_cast<const int32_t*>(materials[k]) + i)),
                                  order, survivors.material[k] + m);
                }
            }
            m += __builtin_popcount(static_cast<unsigned>(mask));
        }
        // The rest for those, eight at a time.
        for (int j = 0; j < m; j += lanes)
        {
            SplatLaneCulled<F8> culled;
            F8* fields[culledCount] = {&culled.view[0],   &culled.view[1],   &culled.normal[0],
                                       &culled.normal[1], &culled.normal[2], &culled.facing,
                                       &culled.xs,        &culled.ys,        &culled.z,
                                       &culled.radius};
            for (int f = 0; f < culledCount; ++f)
            {
                *fields[f] = load(survivors.culled[f] + j);
            }
            I8 material[materialCount];
            for (int k = 0; k < materialCount; ++k)
            {
                if (shared[SplatSurfelArrays::DIFFUSE_COLOR + k])
                {
                    int32_t word;
                    std::memcpy(&word, materials[k], sizeof word);
                    material[k] = I8{_mm256_set1_epi32(word)};
                }
                else
                {
                    material[k] = load(survivors.material[k], j, false);
                }
            }
            const auto asFloats = [](I8 words) { return F8(_mm256_castsi256_ps(words.v)); };
            SplatLaneSurfels<F8, I8> surfel;
            surfel.diffuseColor = material[0];
            surfel.specularColor = material[1];
            surfel.flags = material[2];
            surfel.ambientCoefficient = asFloats(material[3]);
            surfel.diffuseCoefficient = asFloats(material[4]);
            surfel.specularCoefficient = asFloats(material[5]);
            surfel.exponent = material[6];
            const M8 valid = {
                _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(m - j), laneIndex))};
            SplatLaneSetUps<F8, M8> s;
            lanesShape<F8, M8, I8>(*context, lights, culled, surfel, valid, &s);
            n += store(s, load(survivors.surfel, j, false), pass, out + n);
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
