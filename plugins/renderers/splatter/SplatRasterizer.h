#pragma once

#include <QVector>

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

void splatLoadContext(SplatEngine* engine, SplatContext* context);
void splatSurfel(const SplatContext* context, SurfelInterface* surfel, Object* object,
                 SplatRect* rect);

// Both widen rect by the pixel rectangle of every splat drawn.
void splatCollection(SplatEngine* engine, SurfelCollection* collection, Object* object,
                     SplatRect* rect);
void splatArray(SplatEngine* engine, const QVector<SurfelInterface*>* surfels, int count,
                Object* object, SplatRect* rect);

// Writes the rectangle of the splat buffer into the frame buffer's image.
void splatResolve(SplatEngine* engine, int x0, int y0, int x1, int y1);
