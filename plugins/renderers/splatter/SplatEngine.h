#pragma once

#include <vector>

class SurfelGPFrameBuffer;
class SurfelInterface;

// The software splat rasterizer's records and its settings: plain records and free functions.

// One pixel of the splat buffer; a pixel is covered when weightSum is not zero.
struct SplatPixel
{
    float depthSum;
    float zMin;
    float zMax;
    float weightSum;
    float normalSum[3];
    float colourSum[3]; // red, green, blue on the 0-255 scale
    SurfelInterface* surfel;
};

// Pixel rectangle, inclusive, in splat-buffer coordinates (row 0 at the bottom); empty when
// x0 > x1 or y0 > y1.
struct SplatRect
{
    int x0;
    int y0;
    int x1;
    int y1;
};

enum SplatMode
{
    SPLAT_TWO_SIDED_NORMALS = 1,
    SPLAT_SELECTION_TINT = 4,
    SPLAT_SHADOW_MARKING = 8
};

enum SplatOperation
{
    SPLAT_ADD,
    SPLAT_SUBTRACT
};

// Camera coordinates: x right, y up, z away from the eye, so visible points have positive z.
struct SplatCamera
{
    float fieldOfView; // vertical, degrees
    float aspect;
    float nearPlane;
    float farPlane;
    float tanH;
    float tanW;
    int width;
    int height;
    float rotation[9]; // object to camera, row by row, including the scale
    float translation[3];
    float scale;           // camera units per object unit
    float normalMatrix[9]; // inverse transpose of rotation / scale, row by row
};

struct SplatBuffer
{
    int width; // logical size, at most the size at creation
    int height;
    std::vector<SplatPixel> pixels; // row-major, row 0 is the bottom row of the picture
    std::vector<SplatPixel> clearTemplate;
    int mode;
    SplatOperation operation;
    float cutoffRadius;
    float blendingThresholds[3];
    std::vector<float> table;         // Gaussian exp(-c^2 i / (size - 1))
    SurfelGPFrameBuffer* frameBuffer; // not owned
};

enum SplatLightKind
{
    SPLAT_DIRECTIONAL_LIGHT
};

struct Light
{
    int id;
    bool on;
    SplatLightKind kind;
    float vector[3];
    float diffuseSpecular[3];
    float ambient[3];
};

struct LightList
{
    std::vector<Light> lights;
};

struct SplatShader
{
    bool shadingEnabled;
    const LightList* lights;
};

struct SplatEngine
{
    SplatCamera camera;
    SplatBuffer buffer;
    SplatShader shader;
    LightList lightList;
    int createdWidth;
    int createdHeight;
    int width;
    int height;
};

SplatEngine* splatCreateEngine(SurfelGPFrameBuffer* frameBuffer);
void splatFreeEngine(SplatEngine* engine);

void splatSetFrustum(SplatEngine* engine, float fieldOfView, float aspect, float nearPlane,
                     float farPlane);
// Never reallocates; the size is limited to the size at creation.
void splatSetCurrentSize(SplatEngine* engine, int width, int height);

// Clears the splat buffer; adding to a frame as it is needs no preparation.
void splatBeginFrame(SplatEngine* engine);

// Three rows of R | t, camera looking down +z.
void splatSetObjectTransformation(SplatEngine* engine, const float* rows);

void splatSetCutoffRadius(SplatEngine* engine, float radius);
float splatGetCutoffRadius(const SplatEngine* engine);
void splatSetBlendingThresholds(SplatEngine* engine, float low, float high, float depth);
void splatGetBlendingThresholds(const SplatEngine* engine, float* low, float* high, float* depth);
void splatSetOperation(SplatEngine* engine, SplatOperation operation);
void splatSetModeBits(SplatEngine* engine, int bits, bool on);
int splatGetMode(const SplatEngine* engine);
void splatSetShadingEnabled(SplatEngine* engine, bool enabled);

int splatAddLight(SplatEngine* engine);
void splatRemoveLight(SplatEngine* engine, int id);
void splatSwitchLight(SplatEngine* engine, int id, bool on);
void splatSetLightVector(SplatEngine* engine, int id, float x, float y, float z);

SplatPixel* splatGetPixels(SplatEngine* engine);
