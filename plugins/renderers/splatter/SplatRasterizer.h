#pragma once

#include <QRgb>
#include <QVector>
#include <cstdint>

#include "SplatEngine.h"

class Object;
class SurfelCollection;

// The splatting passes. A pass takes everything it reads from the engine into a SplatContext when
// it starts, so no state is shared between passes but the pixels they write.

// Everything one splatting pass reads, taken from the engine when the pass starts.
struct SplatContext
{
    SplatPixel* pixels;
    int width;
    int height;
    SurfelGPFrameBuffer* frameBuffer;
    int attributes;
    int mode;
    SplatOperation operation;
    float depthSlopeClamp;
    float kappa;      // squared cutoff radius
    float tableScale; // table size / kappa
    int tableLast;
    const float* table;
    bool shading;
    std::vector<Light> lights; // only those that are on
    float nearPlane;
    float farPlane;
    float tanW;
    float tanH;
    float kx;
    float ky;
    float pixelSize; // width of one pixel at unit distance, in object units
    const SplatCamera* camera;
    bool drawable; // false when the picture is empty or the transformation degenerate
};

// The lights that are on, as the set-up reads them.
struct SplatLights
{
    const Light* data;
    int count;
};

// What the set-up reads of one surfel, read through SurfelInterface or kept in plain arrays.
struct SplatSurfelRecord
{
    float position[3];
    float normal[3];
    float radius;
    QRgb diffuseColor;
    QRgb specularColor;
    int flags;
    float ambientCoefficient;
    float diffuseCoefficient;
    float specularCoefficient;
    int exponent; // of the highlight: the shininess truncated to eight bits, plus one
};

// One splat, projected, shaped, coloured and lit, ready to be drawn; in a tiled frame also the
// surfel it comes from and the pass that draws it. Whole vectors of sixteen bytes, so that tiled
// frames copy them with streaming stores.
struct alignas(16) SplatSetup
{
    float xs;
    float ys;
    float z;
    float zNear;
    float zFar;
    float depthSlopeX;
    float depthSlopeY;
    float a; // conic a dx^2 + b dx dy + cc dy^2
    float b;
    float cc;
    float weightScale;
    float normal[3];
    float colour[3];
    SplatRect rect;
    uint32_t surfel; // index in the pass's surfels
    uint16_t pass;
    bool clipped;
};

// Pixel records that a splat is drawn into: those of clip (inclusive, splat-buffer coordinates),
// row by row, pixels holding the record of (clip.x0, clip.y0) and stride records per row, and the
// object of each pixel in the same way (the stride may be negative).
struct SplatTarget
{
    SplatPixel* pixels;
    int stride;
    Object** objects;
    ptrdiff_t objectStride;
    SplatRect clip;
};

// What the splats of a tiled frame are drawn with, by their pass: its context, its object and
// its surfels.
struct SplatPasses
{
    const SplatContext* const* contexts;
    Object* const* objects;
    SurfelInterface* const* const* surfels;
};

// Loading a context that keeps visible-surfel lists tells the frame buffer that lists are in use.
void splatLoadContext(SplatEngine* engine, SplatContext* context);
void splatReadSurfel(const SurfelInterface* surfel, SplatSurfelRecord* record);
SplatLights splatLightsOf(const SplatContext* context);
// False when the surfel draws nothing.
bool splatSetUp(const SplatContext* context, const SplatSurfelRecord* surfel, SplatSetup* setup);
// Enters a splat drawn whole into the frame buffer's splat information, when asked for.
void splatRecordInfo(const SplatContext* context, const SplatSetup* setup, SurfelInterface* surfel);
// Adds or subtracts the splat's pixels inside the target. Targets that do not overlap may be
// drawn into from different threads.
void splatDraw(const SplatContext* context, const SplatSetup* setup, SurfelInterface* surfel,
               Object* object, const SplatTarget* target);
// Tiles are at most this many pixels wide and high.
const int splatLargestTileSize = 64;

// Adds count splats, each with its pass, into the target, with AVX2 where it may be used and
// the target is a tile whose objects lie as its pixels.
void splatDrawSplats(const SplatPasses* passes, const SplatSetup* splats, int count,
                     const SplatTarget* target);
void splatDrawSplatsScalar(const SplatPasses* passes, const SplatSetup* splats, int count,
                           const SplatTarget* target);
void splatDrawSplatsAvx2(const SplatPasses* passes, const SplatSetup* splats, int count,
                         const SplatTarget* target);
// The whole picture of the engine and the frame buffer.
SplatTarget splatWholePicture(const SplatContext* context);
void splatSurfel(const SplatContext* context, SurfelInterface* surfel, Object* object,
                 SplatRect* rect);

// Both widen rect by the pixel rectangle of every splat drawn.
void splatCollection(SplatEngine* engine, SurfelCollection* collection, Object* object,
                     SplatRect* rect);
void splatArray(SplatEngine* engine, const QVector<SurfelInterface*>* surfels, int count,
                Object* object, SplatRect* rect);

// Writes the rectangle of the splat buffer into the frame buffer's image.
void splatResolve(SplatEngine* engine, int x0, int y0, int x1, int y1);
// Added to sum / weight before truncating, so that its rounding does not lose a unit of an exact
// colour.
const float splatResolveBias = 0.01f;
// The picture of count pixel records, left to right.
void splatResolveRow(const SplatPixel* pixels, int count, QRgb* row);
// The same for whole vectors of eight pixels with AVX2; returns how many pixels it wrote.
int splatResolveRowAvx2(const SplatPixel* pixels, int count, QRgb* row);
