#pragma once

#include <QImage>
#include <cmath>
#include <memory>

#include "SplatEngine.h"
#include "SplatRasterizer.h"
#include "Surfel1.h"
#include "SurfelGPFrameBuffer.h"
#include "model/Object.h"

// A small picture with one engine and one object, the camera looking down +z: a surfel at
// (0, 0, z) is seen in the middle of the picture, and the normal (0, 0, -1) faces the eye.
struct SplatRig
{
    static constexpr int size = 64;
    static constexpr float fieldOfView = 30.0f;

    SurfelGPFrameBuffer frameBuffer{QSize(size, size)};
    SplatEngine* engine = nullptr;
    Object object{"o"};
    int lightId = -1;

    SplatRig()
    {
        engine = splatCreateEngine(&frameBuffer);
        frameBuffer.setSplatPixels(splatGetPixels(engine));
        splatSetFrustum(engine, fieldOfView, 1.0f, 3.0f, 100000.0f);
        splatSetShadingEnabled(engine, false);
        lightId = splatAddLight(engine);
        splatSwitchLight(engine, lightId, true);
        frameBuffer.setAttributes(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT);
        object.getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
    }
    ~SplatRig() { splatFreeEngine(engine); }
    SplatRig(const SplatRig&) = delete;
    SplatRig& operator=(const SplatRig&) = delete;

    // Pixels per unit of x / z.
    static float pixelsPerUnit()
    {
        return size / (2.0f * std::tan(fieldOfView * 3.14159265358979f / 360.0f));
    }

    SurfelInterface* add(Vector3D position, float radius, QRgb colour, int flags = 0,
                         Vector3D normal = Vector3D(0, 0, -1))
    {
        return object.getSurfelCollection()->addSurfel(position, normal, Vector3D(), Vector3D(),
                                                       radius, colour, 0xff000000u, flags, 0.5f,
                                                       0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
    }

    SplatRect emptyRect() const { return {size - 1, size - 1, 0, 0}; }

    SplatRect render()
    {
        splatSetCurrentSize(engine, size, size);
        splatBeginFrame(engine);
        SplatRect rect = emptyRect();
        splatCollection(engine, object.getSurfelCollection(), &object, &rect);
        splatResolve(engine, 0, 0, size - 1, size - 1);
        return rect;
    }

    // Splats an array onto the frame as it is and resolves what it touched.
    SplatRect apply(const QVector<SurfelInterface*>& surfels, SplatOperation operation)
    {
        splatSetOperation(engine, operation);
        SplatRect rect = emptyRect();
        splatArray(engine, &surfels, surfels.size(), &object, &rect);
        splatSetOperation(engine, SPLAT_ADD);
        splatResolve(engine, rect.x0, rect.y0, rect.x1, rect.y1);
        return rect;
    }

    QRgb colour(int x, int y) const { return frameBuffer.getColor(x, y) & 0xffffffu; }
    float weight(int x, int y) const { return frameBuffer.getWeight(x, y); }
    // The splat-buffer record of image pixel (x, y).
    const SplatPixel& pixel(int x, int y) const
    {
        return splatGetPixels(engine)[x + (size - 1 - y) * size];
    }
};
