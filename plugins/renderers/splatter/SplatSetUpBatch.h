#pragma once

#include <cstdint>

#include "SplatRasterizer.h"

struct SplatSurfelCache;

// The set-up of many surfels at once from the cached arrays, with vector instructions where the
// processor has them; the splats are the same bit for bit either way.

// The arrays of a cache as the set-up reads them, padded to whole lanes of eight; of an array
// that is shared only the first value counts.
struct SplatSurfelArrays
{
    enum Shareable
    {
        RADIUS,
        DIFFUSE_COLOR,
        SPECULAR_COLOR,
        FLAGS,
        AMBIENT,
        DIFFUSE,
        SPECULAR,
        EXPONENT,
        NOF_SHAREABLE
    };
    const float* position[3];
    const float* normal[3];
    const float* radius;
    const uint32_t* diffuseColor;
    const uint32_t* specularColor;
    const int32_t* flags;
    const float* ambientCoefficient;
    const float* diffuseCoefficient;
    const float* specularCoefficient;
    const int32_t* exponent;
    bool shared[NOF_SHAREABLE];
};

SplatSurfelArrays splatArraysOf(const SplatSurfelCache* cache);

// Sets up the surfels [begin, end) of the cache, begin a multiple of eight, for the given pass;
// writes the splats that draw to out in the order of the surfels, with their surfel and pass,
// and returns how many there are.
int splatSetUpBatch(const SplatContext* context, const SplatSurfelArrays& surfels, int begin,
                    int end, int pass, SplatSetup* out);

// The two ways; the vector one only where it is available.
int splatSetUpBatchScalar(const SplatContext* context, SplatLights lights,
                          const SplatSurfelArrays& surfels, int begin, int end, int pass,
                          SplatSetup* out);
int splatSetUpBatchAvx2(const SplatContext* context, SplatLights lights,
                        const SplatSurfelArrays& surfels, int begin, int end, int pass,
                        SplatSetup* out);
