/*
 * Turns a range of surfels held in plain arrays into splats ready to be drawn, packed without gaps
 * at the front of out. A view of the surfel cache supplies the arrays, and the batch entry fetches
 * the lights once and hands both to the vector or the scalar set-up. Either returns how many
 * splats it wrote, at most end - begin, so out needs room for that many.
 */
#include "SplatSetUpBatch.h"

#include <algorithm>

#include "SplatInstructions.h"
#include "SplatSetUpLanes.h"
#include "SplatSurfelCache.h"

SplatSurfelArrays splatArraysOf(const SplatSurfelCache* cache)
{
    // Only the counts are compared; the flags are copied by position below, so the order of the
    // attributes must agree too.
    static_assert(static_cast<int>(SplatSurfelArrays::NOF_SHAREABLE) ==
                      SplatSurfelCache::nofShareable,
                  "the cache and the set-up share the same attributes");
    // These point into the cache's own storage, so the view is good only until those arrays are
    // reallocated or destroyed.
    SplatSurfelArrays arrays = {
        {cache->position[0].data(), cache->position[1].data(), cache->position[2].data()},
        {cache->normal[0].data(), cache->normal[1].data(), cache->normal[2].data()},
        cache->radius.data(),
        cache->diffuseColor.data(),
        cache->specularColor.data(),
        cache->flags.data(),
        cache->ambientCoefficient.data(),
        cache->diffuseCoefficient.data(),
        cache->specularCoefficient.data(),
        cache->exponent.data(),
        {}};
    std::copy(cache->shared, cache->shared + SplatSurfelCache::nofShareable, arrays.shared);
    return arrays;
}

int splatSetUpBatch(const SplatContext* context, const SplatSurfelArrays& surfels, int begin,
                    int end, int pass, SplatSetup* out)
{
    const SplatLights lights = splatLightsOf(context);
    return splatAreVectorInstructionsEnabled()
               ? splatSetUpBatchAvx2(context, lights, surfels, begin, end, pass, out)
               : splatSetUpBatchScalar(context, lights, surfels, begin, end, pass, out);
}

int splatSetUpBatchScalar(const SplatContext* context, SplatLights lights,
                          const SplatSurfelArrays& surfels, int begin, int end, int pass,
                          SplatSetup* out)
{
    const bool* shared = surfels.shared;
    // A shared attribute is read from element 0: surfel 7 takes radius[0] when the radius is
    // shared, else radius[7].
    const auto at = [shared](int attribute, int i) { return shared[attribute] ? 0 : i; };
    int n = 0;
    for (int i = begin; i < end; ++i)
    {
        const SplatLaneSurfels<float, int> lane = {
            {surfels.position[0][i], surfels.position[1][i], surfels.position[2][i]},
            {surfels.normal[0][i], surfels.normal[1][i], surfels.normal[2][i]},
            surfels.radius[at(SplatSurfelArrays::RADIUS, i)],
            static_cast<int>(surfels.diffuseColor[at(SplatSurfelArrays::DIFFUSE_COLOR, i)]),
            static_cast<int>(surfels.specularColor[at(SplatSurfelArrays::SPECULAR_COLOR, i)]),
            surfels.flags[at(SplatSurfelArrays::FLAGS, i)],
            surfels.ambientCoefficient[at(SplatSurfelArrays::AMBIENT, i)],
            surfels.diffuseCoefficient[at(SplatSurfelArrays::DIFFUSE, i)],
            surfels.specularCoefficient[at(SplatSurfelArrays::SPECULAR, i)],
            surfels.exponent[at(SplatSurfelArrays::EXPONENT, i)]};
        SplatLaneSetUps<float, bool> s;
        // The single lane always holds a surfel, hence true; the vector set-up masks off lanes
        // past the end here.
        lanesSetUp<float, bool, int>(*context, lights, lane, true, &s);
        if (s.valid)
        {
            // With surfels 4 to 6 and 5 drawing nothing, out[0] is surfel 4, out[1] is surfel 6
            // and 2 is returned.
            SplatSetup& splat = out[n++];
            splatStoreLane(s, &splat);
            // Counted from the start of the arrays, not from begin.
            splat.surfel = static_cast<uint32_t>(i);
            // Kept in sixteen bits, so pass must not exceed 65535.
            splat.pass = static_cast<uint16_t>(pass);
        }
    }
    return n;
}
