// Drawing the splats of a tile with AVX2: eight rows of a splat walk their columns at once, each
// lane with the same forward differences as the row loop of the rasterizer, and the pixels inside
// are gathered into a list that is then blended one by one as there. The walk takes no branch
// that depends on a pixel, which the row loop takes at every edge of the conic. Only this file is
// compiled for AVX2 and only its entry point is called from outside, when the processor has it;
// everything else in it has internal linkage.
#include "SplatRasterizer.h"

#if defined(__AVX2__)

#include <cstddef>
#include <immintrin.h>

#include "SplatLaneCompress.h"
#include "SurfelGPFrameBuffer.h"

namespace
{

const int lanes = 8;

int smaller(int a, int b)
{
    return a < b ? a : b;
}

int larger(int a, int b)
{
    return a < b ? b : a;
}

// The pixels of a batch of rows: at most eight rows of a tile's columns, with room for a full
// vector past the last.
struct Fragments
{
    int offset[lanes * splatLargestTileSize + lanes];
    int index[lanes * splatLargestTileSize + lanes];
    float depth[lanes * splatLargestTileSize + lanes];
};

// A splat's values as the blend adds them to a pixel: depthSum, zMin, zMax, weightSum, normalSum
// and colourSum lie in this order in a pixel record.
struct BlendSplat
{
    __m256 values;  // fragment depth (set per pixel), zNear, zFar, 1, normal, red
    __m128 colours; // green, blue
    float zNear;
    float zFar;
    SurfelInterface* surfel;
    Object* object;
};

// Blends a fragment of weight w into the pixel, or replaces what the pixel holds when the
// fragment lies in front of it, or leaves it when it lies behind: the arithmetic of the
// rasterizer for each value, chosen without a branch.
template <bool pixelSurfel, bool pixelObject>
inline __attribute__((always_inline)) void blend(const BlendSplat& s, float w, float depth,
                                                 SplatPixel* pixel, Object** objectSlot)
{
    static_assert(offsetof(SplatPixel, depthSum) == 0 && offsetof(SplatPixel, zMin) == 4 &&
                      offsetof(SplatPixel, zMax) == 8 && offsetof(SplatPixel, weightSum) == 12 &&
                      offsetof(SplatPixel, normalSum) == 16 &&
                      offsetof(SplatPixel, colourSum) == 28,
                  "the blend knows the pixel record");
    float* record = &pixel->depthSum;
    const float zMin = pixel->zMin;
    const float zMax = pixel->zMax;
    // Bitwise, not short-circuit, so that no branch depends on the pixel.
    const int overlap = static_cast<int>(zMax >= s.zNear) & static_cast<int>(s.zFar >= zMin);
    const int front = (overlap ^ 1) & static_cast<int>(s.zNear < zMin);
    const __m256 old = _mm256_loadu_ps(record);
    const __m128 oldColours =
        _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(record + 8)));
    const __m256 values = _mm256_blend_ps(s.values, _mm256_set1_ps(depth), 1);
    const __m256 weight = _mm256_set1_ps(w);
    const __m256 products = _mm256_mul_ps(weight, values);
    const __m128 colourProducts = _mm_mul_ps(_mm256_castps256_ps128(weight), s.colours);
    // Blended: sums grow, zMin = min(zMin, zNear) and zMax = max(zMax, zFar) as std::min and
    // std::max choose.
    __m256 blended = _mm256_add_ps(old, products);
    blended = _mm256_blend_ps(blended, _mm256_min_ps(values, old), 2);
    blended = _mm256_blend_ps(blended, _mm256_max_ps(values, old), 4);
    const __m128 blendedColours = _mm_add_ps(oldColours, colourProducts);
    // Replaced: the fragment's own products and interval.
    const __m256 replaced = _mm256_blend_ps(products, values, 6);
    const __m256 useBlend = _mm256_castsi256_ps(_mm256_set1_epi32(-overlap));
    const __m256 useFront = _mm256_castsi256_ps(_mm256_set1_epi32(-front));
    const __m256 result =
        _mm256_blendv_ps(_mm256_blendv_ps(old, replaced, useFront), blended, useBlend);
    const __m128 colours =
        _mm_blendv_ps(_mm_blendv_ps(oldColours, colourProducts, _mm256_castps256_ps128(useFront)),
                      blendedColours, _mm256_castps256_ps128(useBlend));
    _mm256_storeu_ps(record, result);
    _mm_store_sd(reinterpret_cast<double*>(record + 8), _mm_castps_pd(colours));
    const int written = overlap | front;
    if (pixelSurfel)
    {
        pixel->surfel = written ? s.surfel : pixel->surfel;
    }
    if (pixelObject)
    {
        *objectSlot = written ? s.object : *objectSlot;
    }
}

template <bool pixelSurfel, bool pixelObject>
inline __attribute__((always_inline)) void
drawSplat(const SplatContext& context, const SplatSetup& s, SurfelInterface* surfel, Object* object,
          const SplatTarget& target, Fragments& fragments)
{
    const SplatRect& clip = target.clip;
    const int firstRow = larger(s.rect.y0, clip.y0);
    const int lastRow = smaller(s.rect.y1, clip.y1);
    const int firstColumn = larger(s.rect.x0, clip.x0);
    const int lastColumn = smaller(s.rect.x1, clip.x1);
    if (firstColumn > lastColumn)
    {
        return;
    }
    const float a = s.a;
    const float firstDx = static_cast<float>(s.rect.x0) + 0.5f - s.xs;
    // The parts of the row loop's starting values that do not depend on the row, computed as
    // there.
    const __m256 startQ = _mm256_set1_ps(a * firstDx);
    const __m256 startDifference = _mm256_set1_ps(a * (2.0f * firstDx + 1.0f));
    const __m256 startDepth = _mm256_set1_ps(s.z + s.depthSlopeX * firstDx);
    const __m256 b = _mm256_set1_ps(s.b);
    const __m256 cc = _mm256_set1_ps(s.cc);
    const __m256 dx = _mm256_set1_ps(firstDx);
    const __m256 ys = _mm256_set1_ps(s.ys);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 slopeY = _mm256_set1_ps(s.depthSlopeY);
    const __m256 slopeX = _mm256_set1_ps(s.depthSlopeX);
    const __m256 secondDifference = _mm256_set1_ps(2.0f * a);
    const __m256 kappa = _mm256_set1_ps(context.kappa);
    const __m256 tableScale = _mm256_set1_ps(context.tableScale);
    const __m256i tableLast = _mm256_set1_epi32(context.tableLast);
    const __m256i laneIndex = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const float* table = context.table;
    const float weightScale = s.weightScale;
    const BlendSplat splat = {_mm256_setr_ps(0.0f, s.zNear, s.zFar, 1.0f, s.normal[0], s.normal[1],
                                             s.normal[2], s.colour[0]),
                              _mm_setr_ps(s.colour[1], s.colour[2], 0.0f, 0.0f),
                              s.zNear,
                              s.zFar,
                              surfel,
                              object};
    for (int top = firstRow; top <= lastRow; top += lanes)
    {
        const __m256i row = _mm256_add_epi32(_mm256_set1_epi32(top), laneIndex);
        const __m256 dy = _mm256_sub_ps(_mm256_add_ps(_mm256_cvtepi32_ps(row), half), ys);
        __m256 q = _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(startQ, _mm256_mul_ps(b, dy)), dx),
                                 _mm256_mul_ps(_mm256_mul_ps(cc, dy), dy));
        __m256 difference = _mm256_add_ps(startDifference, _mm256_mul_ps(b, dy));
        __m256 depth = _mm256_add_ps(startDepth, _mm256_mul_ps(slopeY, dy));
        // Rows still walking their columns, and those that met the conic.
        __m256 walking = _mm256_castsi256_ps(
            _mm256_cmpgt_epi32(_mm256_set1_epi32(lastRow - top + 1), laneIndex));
        __m256 inside = _mm256_setzero_ps();
        const __m256i rowOffset = _mm256_mullo_epi32(
            _mm256_sub_epi32(row, _mm256_set1_epi32(clip.y0)), _mm256_set1_epi32(target.stride));
        int n = 0;
        for (int x = s.rect.x0; x <= lastColumn; ++x)
        {
            const __m256 in = _mm256_cmp_ps(q, kappa, _CMP_LT_OQ);
            const __m256 drawn = _mm256_and_ps(in, walking);
            inside = _mm256_or_ps(inside, drawn);
            // Along a row the conic is a convex parabola: a row that leaves it is done.
            walking = _mm256_andnot_ps(_mm256_andnot_ps(in, inside), walking);
            if (x >= firstColumn)
            {
                const int mask = _mm256_movemask_ps(drawn);
                const __m256i order = splatCompressOrder(mask);
                const __m256i index =
                    _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_mul_ps(q, tableScale)), tableLast);
                splatCompress(_mm256_add_epi32(rowOffset, _mm256_set1_epi32(x - clip.x0)), order,
                              fragments.offset + n);
                splatCompress(index, order, fragments.index + n);
                splatCompress(depth, order, fragments.depth + n);
                n += __builtin_popcount(static_cast<unsigned>(mask));
            }
            if (_mm256_movemask_ps(walking) == 0)
            {
                break;
            }
            q = _mm256_add_ps(q, difference);
            difference = _mm256_add_ps(difference, secondDifference);
            depth = _mm256_add_ps(depth, slopeX);
        }
        for (int i = 0; i < n; ++i)
        {
            const char* at = reinterpret_cast<const char*>(target.pixels + fragments.offset[i]);
            _mm_prefetch(at, _MM_HINT_T0);
            _mm_prefetch(at + 40, _MM_HINT_T0);
        }
        for (int i = 0; i < n; ++i)
        {
            SplatPixel* pixel = target.pixels + fragments.offset[i];
            const float w = weightScale * table[fragments.index[i]];
            blend<pixelSurfel, pixelObject>(splat, w, fragments.depth[i], pixel,
                                            target.objects + fragments.offset[i]);
        }
    }
}

// Draws the splats of one pass, from the first on until the pass changes; returns how many.
template <bool pixelSurfel, bool pixelObject>
int drawRun(const SplatContext& context, SurfelInterface* const* surfels, Object* object,
            const SplatSetup* splats, int count, const SplatTarget& target, Fragments& fragments)
{
    const int pass = splats[0].pass;
    int i = 0;
    for (; i < count && splats[i].pass == pass; ++i)
    {
        drawSplat<pixelSurfel, pixelObject>(context, splats[i],
                                            pixelSurfel ? surfels[splats[i].surfel] : nullptr,
                                            object, target, fragments);
    }
    return i;
}

// The colour channel of eight pixels as the rasterizer resolves it: sum / weight plus the bias,
// clamped as std::clamp does, truncated.
__m256i resolveChannel(__m256 sum, __m256 weight)
{
    const __m256 low = _mm256_setzero_ps();
    const __m256 high = _mm256_set1_ps(255.0f);
    const __m256 value =
        _mm256_add_ps(_mm256_div_ps(sum, weight), _mm256_set1_ps(splatResolveBias));
    __m256 clamped = _mm256_blendv_ps(value, high, _mm256_cmp_ps(high, value, _CMP_LT_OQ));
    clamped = _mm256_blendv_ps(clamped, low, _mm256_cmp_ps(value, low, _CMP_LT_OQ));
    return _mm256_cvttps_epi32(clamped);
}

} // namespace

int splatResolveRowAvx2(const SplatPixel* pixels, int count, QRgb* row)
{
    static_assert(sizeof(SplatPixel) == 12 * sizeof(float), "twelve words a pixel");
    const __m256i records =
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(12));
    const __m256i background = _mm256_set1_epi32(static_cast<int>(0xff8598B5u));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + lanes <= count; x += lanes)
    {
        const float* first = &pixels[x].depthSum;
        const __m256 weight =
            _mm256_i32gather_ps(first + offsetof(SplatPixel, weightSum) / 4, records, 4);
        const int colours = offsetof(SplatPixel, colourSum) / 4;
        const __m256i red =
            resolveChannel(_mm256_i32gather_ps(first + colours, records, 4), weight);
        const __m256i green =
            resolveChannel(_mm256_i32gather_ps(first + colours + 1, records, 4), weight);
        const __m256i blue =
            resolveChannel(_mm256_i32gather_ps(first + colours + 2, records, 4), weight);
        const __m256i value = _mm256_or_si256(_mm256_or_si256(opaque, _mm256_slli_epi32(red, 16)),
                                              _mm256_or_si256(_mm256_slli_epi32(green, 8), blue));
        const __m256 uncovered = _mm256_cmp_ps(weight, _mm256_setzero_ps(), _CMP_EQ_OQ);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(row + x),
            _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(value),
                                                 _mm256_castsi256_ps(background), uncovered)));
    }
    return x;
}

void splatDrawSplatsAvx2(const SplatPasses* passes, const SplatSetup* splats, int count,
                         const SplatTarget* target)
{
    Fragments fragments;
    for (int i = 0; i < count;)
    {
        const int pass = splats[i].pass;
        const SplatContext* context = passes->contexts[pass];
        Object* object = passes->objects[pass];
        SurfelInterface* const* surfels = passes->surfels[pass];
        const int attributes = context->attributes;
        const bool pixelSurfel = attributes & FrameBufferInterface::PIXEL_SURFEL;
        const bool pixelObject = attributes & FrameBufferInterface::PIXEL_OBJECT;
        const SplatSetup* run = splats + i;
        const int left = count - i;
        // Lists of visible surfels, and passes that draw no pixel, go the rasterizer's way.
        if (!(attributes & FrameBufferInterface::COLOR) ||
            (attributes & FrameBufferInterface::VISIBLE_SURFELS) || context->operation != SPLAT_ADD)
        {
            for (; i < count && splats[i].pass == pass; ++i)
            {
                splatDraw(context, &splats[i], surfels[splats[i].surfel], object, target);
            }
        }
        else if (pixelSurfel)
        {
            i += pixelObject
                     ? drawRun<true, true>(*context, surfels, object, run, left, *target, fragments)
                     : drawRun<true, false>(*context, surfels, object, run, left, *target,
                                            fragments);
        }
        else
        {
            i += pixelObject ? drawRun<false, true>(*context, surfels, object, run, left, *target,
                                                    fragments)
                             : drawRun<false, false>(*context, surfels, object, run, left, *target,
                                                     fragments);
        }
    }
}

#else

int splatResolveRowAvx2(const SplatPixel*, int, QRgb*)
{
    return 0;
}

void splatDrawSplatsAvx2(const SplatPasses* passes, const SplatSetup* splats, int count,
                         const SplatTarget* target)
{
    splatDrawSplatsScalar(passes, splats, count, target);
}

#endif
