/*
 * Creates the state the splat rasterizer works from and changes its settings between drawing
 * calls. Every function takes the engine, so the camera, pixel buffer, weight table and lights all
 * live in that one record. Creation allocates the pixels once, and later sizes only choose how
 * much of them is in use. A frame typically sets the size, clears with splatBeginFrame, then sets
 * an object's transformation before that object is drawn. Settings that others are derived from,
 * such as the cutoff radius, have to go through their setter so that the derived values follow.
 */
#include "SplatEngine.h"

#include <algorithm>
#include <cmath>

#include "MatrixFunctions.h"
#include "SurfelGPFrameBuffer.h"

namespace
{

const int tableSize = 1024;
const float pi = 3.14159265358979f;

// Entry i holds exp(-kappa * i / last), so weights fall from 1 at the splat's centre to
// exp(-kappa) at its rim; a cutoff radius of 1 ends at about 0.368. The table needs at least two
// entries, or last is 0 and the division fails.
void buildTable(SplatBuffer* buffer)
{
    const float kappa = buffer->cutoffRadius * buffer->cutoffRadius;
    const int last = static_cast<int>(buffer->table.size()) - 1;
    for (int i = 0; i <= last; ++i)
    {
        buffer->table[i] = std::exp(-kappa * static_cast<float>(i) / static_cast<float>(last));
    }
}

// The pointer leads into the light vector, so it holds only until a light is added or removed.
Light* findLight(SplatEngine* engine, int id)
{
    for (Light& light : engine->lightList.lights)
    {
        if (light.id == id)
        {
            return &light;
        }
    }
    return nullptr;
}

} // namespace

SplatEngine* splatCreateEngine(SurfelGPFrameBuffer* frameBuffer)
{
    const QSize size = frameBuffer->getSize();
    // The renderer's frame buffer starts without a picture (-1 x -1).
    const int width = std::max(size.width(), 0);
    const int height = std::max(size.height(), 0);
    SplatEngine* engine = new SplatEngine();
    engine->createdWidth = width;
    engine->createdHeight = height;
    engine->width = width;
    engine->height = height;

    SplatBuffer& buffer = engine->buffer;
    buffer.width = width;
    buffer.height = height;
    SplatPixel cleared = {};
    // Both depth bounds lie far behind the scene, so the first splat on a pixel counts as nearer
    // and replaces these values instead of adding to them. The subtract operation writes the same
    // numbers when it empties a pixel.
    cleared.depthSum = 100000.0f;
    cleared.zMin = 1000000.0f;
    cleared.zMax = 1000000.0f;
    buffer.clearTemplate.assign(static_cast<size_t>(width) * height, cleared);
    buffer.pixels = buffer.clearTemplate;
    buffer.mode = 0;
    buffer.operation = SPLAT_ADD;
    buffer.cutoffRadius = 1.0f;
    buffer.blendingThresholds[0] = 0.4f;
    buffer.blendingThresholds[1] = 2.0f;
    buffer.blendingThresholds[2] = 8.0f;
    buffer.table.assign(tableSize, 0.0f);
    buildTable(&buffer);
    buffer.frameBuffer = frameBuffer;

    SplatCamera& camera = engine->camera;
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    splatSetFrustum(engine, 45.0f, 1.0f, 3.0f, 14000.0f);
    camera.width = width;
    camera.height = height;
    splatSetObjectTransformation(engine, identity);

    engine->shader.shadingEnabled = true;
    // The shader points into this same engine, so a copied SplatEngine would still read the lights
    // of the first one.
    engine->shader.lights = &engine->lightList;
    return engine;
}

void splatFreeEngine(SplatEngine* engine)
{
    delete engine;
}

void splatSetFrustum(SplatEngine* engine, float fieldOfView, float aspect, float nearPlane,
                     float farPlane)
{
    SplatCamera& camera = engine->camera;
    camera.fieldOfView = fieldOfView;
    camera.aspect = aspect;
    camera.nearPlane = nearPlane;
    camera.farPlane = farPlane;
    // Dividing by 360 instead of 180 also halves the angle: 45 degrees gives tan(22.5 degrees),
    // about 0.414.
    camera.tanH = std::tan(fieldOfView * pi / 360.0f);
    camera.tanW = camera.tanH * aspect;
}

void splatSetCurrentSize(SplatEngine* engine, int width, int height)
{
    // The limits keep width * height within the pixels allocated at creation. Rows are packed at
    // the current width, so after a change of width the old contents no longer line up and need
    // clearing.
    width = std::clamp(width, 0, engine->createdWidth);
    height = std::clamp(height, 0, engine->createdHeight);
    engine->width = width;
    engine->height = height;
    engine->camera.width = width;
    engine->camera.height = height;
    engine->buffer.width = width;
    engine->buffer.height = height;
}

void splatBeginFrame(SplatEngine* engine)
{
    SplatBuffer& buffer = engine->buffer;
    const size_t count = static_cast<size_t>(buffer.width) * buffer.height;
    std::copy(buffer.clearTemplate.begin(), buffer.clearTemplate.begin() + count,
              buffer.pixels.begin());
}

void splatSetObjectTransformation(SplatEngine* engine, const float* rows)
{
    SplatCamera& camera = engine->camera;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            camera.rotation[3 * i + j] = rows[4 * i + j];
        }
        camera.translation[i] = rows[4 * i + 3];
    }
    const float* r = camera.rotation;
    // The length of the first column stands for the scale of all three axes, so the scale must be
    // uniform. For R = 2I the scale is 2, the inverse transpose 0.5I, and the normal matrix their
    // product, I.
    camera.scale = std::sqrt(r[0] * r[0] + r[3] * r[3] + r[6] * r[6]);

    // The normal matrix is the inverse transpose of R / s, that is s times the transposed
    // inverse of R; a singular R leaves the identity, and such an object draws nothing.
    float inverse[9];
    MtrInverse3x3f(camera.rotation, inverse);
    float transposed[9];
    MtrTranspose3x3f(inverse, transposed);
    MtrMultScal3x3f(transposed, camera.scale, camera.normalMatrix);
}

void splatSetCutoffRadius(SplatEngine* engine, float radius)
{
    engine->buffer.cutoffRadius = radius;
    buildTable(&engine->buffer);
}

float splatGetCutoffRadius(const SplatEngine* engine)
{
    return engine->buffer.cutoffRadius;
}

void splatSetBlendingThresholds(SplatEngine* engine, float low, float high, float depth)
{
    engine->buffer.blendingThresholds[0] = low;
    engine->buffer.blendingThresholds[1] = high;
    engine->buffer.blendingThresholds[2] = depth;
}

void splatGetBlendingThresholds(const SplatEngine* engine, float* low, float* high, float* depth)
{
    *low = engine->buffer.blendingThresholds[0];
    *high = engine->buffer.blendingThresholds[1];
    *depth = engine->buffer.blendingThresholds[2];
}

void splatSetOperation(SplatEngine* engine, SplatOperation operation)
{
    engine->buffer.operation = operation;
}

void splatSetModeBits(SplatEngine* engine, int bits, bool on)
{
    engine->buffer.mode = on ? (engine->buffer.mode | bits) : (engine->buffer.mode & ~bits);
}

int splatGetMode(const SplatEngine* engine)
{
    return engine->buffer.mode;
}

void splatSetShadingEnabled(SplatEngine* engine, bool enabled)
{
    engine->shader.shadingEnabled = enabled;
}

int splatAddLight(SplatEngine* engine)
{
    // Takes the lowest free id: with 0, 1 and 3 in use it returns 2, so the id of a removed light
    // is given out again.
    int id = 0;
    while (findLight(engine, id) != nullptr)
    {
        ++id;
    }
    Light light = {};
    light.id = id;
    // A new light has no effect until it is switched on, because splatLoadContext copies only
    // lights that are on.
    light.on = false;
    light.kind = SPLAT_DIRECTIONAL_LIGHT;
    light.vector[2] = -1.0f;
    for (int i = 0; i < 3; ++i)
    {
        light.diffuseSpecular[i] = 1.0f;
        light.ambient[i] = 0.5f;
    }
    engine->lightList.lights.push_back(light);
    return id;
}

void splatRemoveLight(SplatEngine* engine, int id)
{
    std::vector<Light>& lights = engine->lightList.lights;
    lights.erase(std::remove_if(lights.begin(), lights.end(),
                                [id](const Light& light) { return light.id == id; }),
                 lights.end());
}

void splatSwitchLight(SplatEngine* engine, int id, bool on)
{
    if (Light* light = findLight(engine, id))
    {
        light->on = on;
    }
}

void splatSetLightVector(SplatEngine* engine, int id, float x, float y, float z)
{
    if (Light* light = findLight(engine, id))
    {
        light->vector[0] = x;
        light->vector[1] = y;
        light->vector[2] = z;
    }
}

SplatPixel* splatGetPixels(SplatEngine* engine)
{
    return engine->buffer.pixels.data();
}
