#include "SplatRasterizer.h"

#include <algorithm>
#include <cmath>

#include "SurfelGPFrameBuffer.h"
#include "model/SurfelCollection.h"
#include "model/SurfelInterface.h"

namespace
{

// The subtract operation always clamps the depth slopes with this factor, so that taking a
// surfel out uses the depth interval it was most likely added with.
const float subtractDepthSlopeClamp = 8.0f;
const float subtractWeightFloor = 0.001f;
const float resolveBias = 0.01f;
// Larger splats come only from degenerate surfels; they are dropped rather than converted.
const float largestHalfExtent = 1.0e6f;

float dot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

float integerPower(float base, int exponent)
{
    float result = 1.0f;
    while (exponent > 0)
    {
        if (exponent & 1)
        {
            result *= base;
        }
        base *= base;
        exponent >>= 1;
    }
    return result;
}

int shininessExponent(float shininess)
{
    // Truncated and kept in eight bits; values no int can hold count as 0.
    if (!(shininess > -2.0e9f && shininess < 2.0e9f))
    {
        return 0;
    }
    return static_cast<int>(shininess) & 0xff;
}

void light(const SplatContext& context, const SplatSurfelRecord& surfel, const float* view,
           SplatSetup* s)
{
    const QRgb specular = surfel.specularColor;
    const float specularColour[3] = {static_cast<float>(qRed(specular)),
                                     static_cast<float>(qGreen(specular)),
                                     static_cast<float>(qBlue(specular))};
    const float ka = surfel.ambientCoefficient;
    const float kd = surfel.diffuseCoefficient;
    const float ks = surfel.specularCoefficient;
    const int exponent = surfel.exponent;
    const float* n = s->normal;
    float lit[3] = {0.0f, 0.0f, 0.0f};
    for (const Light& light : context.lights)
    {
        const float* l = light.vector;
        const float d = std::max(dot(n, l), 0.0f);
        // A light behind the surface gives no highlight either.
        float highlight = 0.0f;
        if (d > 0.0f)
        {
            const float reflected[3] = {2.0f * d * n[0] - l[0], 2.0f * d * n[1] - l[1],
                                        2.0f * d * n[2] - l[2]};
            highlight = integerPower(std::max(dot(reflected, view), 0.0f), exponent);
        }
        for (int i = 0; i < 3; ++i)
        {
            lit[i] += light.ambient[i] * s->colour[i] * ka +
                      light.diffuseSpecular[i] *
                          (s->colour[i] * kd * d + specularColour[i] * ks * highlight);
        }
    }
    std::copy(lit, lit + 3, s->colour);
}

void colourSplat(const SplatContext& context, const SplatSurfelRecord& surfel, const float* view,
                 SplatSetup* s)
{
    const QRgb diffuse = surfel.diffuseColor;
    float* c = s->colour;
    c[0] = static_cast<float>(qRed(diffuse));
    c[1] = static_cast<float>(qGreen(diffuse));
    c[2] = static_cast<float>(qBlue(diffuse));
    const int flags = surfel.flags;
    if ((context.mode & SPLAT_SELECTION_TINT) && (flags & SurfelInterface::SELECTED))
    {
        const int selections[3] = {SurfelInterface::SELECTION_1, SurfelInterface::SELECTION_2,
                                   SurfelInterface::SELECTION_3};
        for (int channel = 0; channel < 3; ++channel)
        {
            if (flags & selections[channel])
            {
                for (int i = 0; i < 3; ++i)
                {
                    c[i] *= 0.5f;
                }
                c[channel] += 122.0f;
            }
        }
    }
    if ((context.mode & SPLAT_SHADOW_MARKING) && (flags & SurfelInterface::MARKED))
    {
        c[0] = c[1] = c[2] = 0.0f;
    }
    if (context.shading)
    {
        light(context, surfel, view, s);
    }
}

} // namespace

bool splatSetUp(const SplatContext* pass, const SplatSurfelRecord* surfel, SplatSetup* s)
{
    const SplatContext& context = *pass;
    const SplatCamera& camera = *context.camera;
    const float* r = camera.rotation;
    const float* t = camera.translation;
    const float* p = surfel->position;
    const float x = r[0] * p[0] + r[1] * p[1] + r[2] * p[2] + t[0];
    const float y = r[3] * p[0] + r[4] * p[1] + r[5] * p[2] + t[1];
    const float z = r[6] * p[0] + r[7] * p[1] + r[8] * p[2] + t[2];
    if (!(z > context.nearPlane && z < context.farPlane))
    {
        return false;
    }
    const float inverseZ = 1.0f / z;

    // The facing test needs no unit view vector, so back faces leave before anything else.
    const float* normal = surfel->normal;
    const float* m = camera.normalMatrix;
    float* n = s->normal;
    n[0] = m[0] * normal[0] + m[1] * normal[1] + m[2] * normal[2];
    n[1] = m[3] * normal[0] + m[4] * normal[1] + m[5] * normal[2];
    n[2] = m[6] * normal[0] + m[7] * normal[1] + m[8] * normal[2];
    // From the surfel toward the eye.
    float v[3];
    v[0] = -x * inverseZ;
    v[1] = -y * inverseZ;
    v[2] = -1.0f;
    float facing = dot(n, v);
    if (facing < 0.0f && (context.mode & SPLAT_TWO_SIDED_NORMALS))
    {
        for (int i = 0; i < 3; ++i)
        {
            n[i] = -n[i];
        }
        facing = -facing;
    }
    // Back faces, surfels seen edge-on and broken normals draw nothing.
    if (!(facing > 0.0f))
    {
        return false;
    }

    const float xs = (x * inverseZ + context.tanW) * context.kx;
    const float ys = (y * inverseZ + context.tanH) * context.ky;
    const float radius = surfel->radius;
    if (!(radius > 0.0f))
    {
        return false;
    }
    // The radius is in object units; the object's scale makes it camera units.
    const float screenRadius = radius * camera.scale * inverseZ;
    const float rx = screenRadius * context.kx;
    const float ry = screenRadius * context.ky;
    if (!(xs >= -rx && xs < context.width + rx && ys >= -ry && ys < context.height + ry))
    {
        return false;
    }

    const float inverseViewLength = 1.0f / std::sqrt(dot(v, v));
    for (int i = 0; i < 3; ++i)
    {
        v[i] *= inverseViewLength;
    }
    const float cosTheta = facing * inverseViewLength;
    if (!(cosTheta > 0.0f))
    {
        return false;
    }

    const float e = -1.0f / cosTheta;
    const float f = std::max(e, -context.depthSlopeClamp);
    const float u1[3] = {n[0] * v[0] - cosTheta, n[0] * v[1], n[0] * v[2]};
    const float u2[3] = {n[1] * v[0], n[1] * v[1] - cosTheta, n[1] * v[2]};
    const float u1Length = std::sqrt(dot(u1, u1));
    const float inverseU1Length = 1.0f / u1Length;
    const float t1[3] = {u1[0] * inverseU1Length, u1[1] * inverseU1Length, u1[2] * inverseU1Length};
    const float t2[3] = {n[1] * t1[2] - n[2] * t1[1], n[2] * t1[0] - n[0] * t1[2],
                         n[0] * t1[1] - n[1] * t1[0]};

    // Pixel offsets to tangent-plane offsets in units of the radius: J = [[bigN, bigO], [0, bigM]].
    const float k = z * context.pixelSize;
    const float perRadius = e * k / radius;
    const float bigN = perRadius * u1Length;
    const float bigO = perRadius * dot(t1, u2);
    const float bigM = perRadius * dot(t2, u2);

    const float slope = f * v[2] * z * context.pixelSize * camera.scale;
    const float qx = slope * n[0];
    const float qy = slope * n[1];

    const float kappa = context.kappa;
    const float bigA = bigN * bigN;
    const float bigB = 2.0f * bigN * bigO;
    const float bigC = bigO * bigO + bigM * bigM;
    const float d =
        (4.0f * bigA * bigC - bigB * bigB) * (bigC * qx * qx - bigB * qx * qy + bigA * qy * qy);
    float hx = 0.0f;
    float hy = 0.0f;
    if (d > 0.0f)
    {
        const float gOverD = std::sqrt(d * kappa) / d;
        hx = std::fabs(qx * (2.0f * bigC * qx - bigB * qy) * gOverD);
        hy = std::fabs(qy * (bigB * qx - 2.0f * bigA * qy) * gOverD);
    }
    float zFar = z + hx + hy;
    float zNear = z - hx - hy;
    const float tau = camera.scale;
    if (zFar - zNear < tau)
    {
        zFar += 0.5f * tau;
        zNear -= 0.5f * tau;
    }

    // The reconstruction kernel pulled back to the screen, plus the unit low-pass filter.
    const float jacobian = bigN * bigM;
    const float inverseSquare = 1.0f / (jacobian * jacobian);
    if (!(inverseSquare < 1.0e30f))
    {
        return false;
    }
    const float v11 = (bigM * bigM + bigO * bigO) * inverseSquare + 1.0f;
    const float v12 = -bigN * bigO * inverseSquare;
    const float v22 = bigA * inverseSquare + 1.0f;
    const float inverseDet = 1.0f / (v11 * v22 - v12 * v12);
    s->a = v22 * inverseDet;
    s->b = -2.0f * v12 * inverseDet;
    s->cc = v11 * inverseDet;
    s->weightScale = 1.0f / std::sqrt((bigA + 1.0f) * bigM * bigM + bigO * bigO + bigA + 1.0f);

    // The half-extents of q < kappa, 2 sqrt(cc kappa / (4 a cc - b^2)) and
    // 2 sqrt(a kappa / (4 a cc - b^2)), are sqrt(kappa v11) and sqrt(kappa v22).
    const float hxe = std::sqrt(kappa * v11);
    const float hye = std::sqrt(kappa * v22);
    if (!(hxe < largestHalfExtent && hye < largestHalfExtent))
    {
        return false;
    }
    // Rounding down on both sides, so that a splat reaching past the left or bottom edge counts
    // as clipped.
    float x0 = std::floor(xs - hxe);
    float x1 = std::floor(xs + hxe) + 1.0f;
    float y0 = std::floor(ys - hye);
    float y1 = std::floor(ys + hye) + 1.0f;
    const float width = static_cast<float>(context.width);
    const float height = static_cast<float>(context.height);
    bool clipped = false;
    if (x0 < 0.0f)
    {
        x0 = 0.0f;
        clipped = true;
        if (x1 < 0.0f)
        {
            return false;
        }
    }
    if (x1 >= width)
    {
        x1 = width - 1.0f;
        clipped = true;
        if (x0 >= width)
        {
            return false;
        }
    }
    if (y0 < 0.0f)
    {
        y0 = 0.0f;
        clipped = true;
        if (y1 < 0.0f)
        {
            return false;
        }
    }
    if (y1 >= height)
    {
        y1 = height - 1.0f;
        clipped = true;
        if (y0 >= height)
        {
            return false;
        }
    }
    s->rect = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
               static_cast<int>(y1)};
    s->clipped = clipped;
    s->xs = xs;
    s->ys = ys;
    s->z = z;
    s->zNear = zNear;
    s->zFar = zFar;
    s->depthSlopeX = qx;
    s->depthSlopeY = qy;
    colourSplat(context, *surfel, v, s);
    return true;
}

namespace
{

// Walks the pixels of the splat's rectangle inside its conic by forward differences and calls
// visit(pixel, x, image row, weight, fragment depth) for each that lies in the target. Every row
// starts at the rectangle's left edge whatever the target, so that a pixel gets the same values
// bit for bit in a tile as in the whole picture.
template <typename Visit>
void rasterize(const SplatContext& context, const SplatSetup& s, const SplatTarget& target,
               Visit visit)
{
    const float kappa = context.kappa;
    const float a = s.a;
    const float b = s.b;
    const float cc = s.cc;
    const float secondDifference = 2.0f * a;
    const float firstDx = static_cast<float>(s.rect.x0) + 0.5f - s.xs;
    const SplatRect& clip = target.clip;
    const int firstRow = std::max(s.rect.y0, clip.y0);
    const int lastRow = std::min(s.rect.y1, clip.y1);
    const int firstColumn = std::max(s.rect.x0, clip.x0);
    const int lastColumn = std::min(s.rect.x1, clip.x1);
    for (int y = firstRow; y <= lastRow; ++y)
    {
        const float dy = static_cast<float>(y) + 0.5f - s.ys;
        float q = (a * firstDx + b * dy) * firstDx + cc * dy * dy;
        float difference = a * (2.0f * firstDx + 1.0f) + b * dy;
        float depth = s.z + s.depthSlopeX * firstDx + s.depthSlopeY * dy;
        SplatPixel* row = target.pixels + static_cast<ptrdiff_t>(y - clip.y0) * target.stride;
        const int imageRow = context.height - 1 - y;
        bool inside = false;
        for (int x = s.rect.x0; x <= lastColumn; ++x)
        {
            if (q < kappa)
            {
                inside = true;
                if (x >= firstColumn)
                {
                    const int index =
                        std::min(static_cast<int>(q * context.tableScale), context.tableLast);
                    visit(row + (x - clip.x0), x, imageRow, s.weightScale * context.table[index],
                          depth);
                }
            }
            else if (inside)
            {
                // Along a row the conic is a convex parabola: the rest of the row is outside.
                break;
            }
            q += difference;
            difference += secondDifference;
            depth += s.depthSlopeX;
        }
    }
}

void add(const SplatContext& context, const SplatSetup& s, SurfelInterface* surfel, Object* object,
         const SplatTarget& target)
{
    SurfelGPFrameBuffer* frameBuffer = context.frameBuffer;
    const int attributes = context.attributes;
    if (!(attributes & (FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR)))
    {
        return;
    }
    const bool lists = attributes & FrameBufferInterface::VISIBLE_SURFELS;
    const bool pixelSurfel = attributes & FrameBufferInterface::PIXEL_SURFEL;
    const bool pixelObject = attributes & FrameBufferInterface::PIXEL_OBJECT;
    const float* n = s.normal;
    const float* c = s.colour;
    rasterize(context, s, target,
              [&](SplatPixel* pixel, int x, int imageRow, float w, float depth)
              {
                  if (pixel->zMax >= s.zNear && s.zFar >= pixel->zMin)
                  {
                      pixel->zMin = std::min(pixel->zMin, s.zNear);
                      pixel->zMax = std::max(pixel->zMax, s.zFar);
                      pixel->weightSum += w;
                      for (int i = 0; i < 3; ++i)
                      {
                          pixel->colourSum[i] += w * c[i];
                          pixel->normalSum[i] += w * n[i];
                      }
                      pixel->depthSum += w * depth;
                      if (lists)
                      {
                          frameBuffer->appendVisibleSurfel(x, imageRow, surfel);
                      }
                  }
                  else if (s.zNear < pixel->zMin)
                  {
                      pixel->zMin = s.zNear;
                      pixel->zMax = s.zFar;
                      pixel->weightSum = w;
                      for (int i = 0; i < 3; ++i)
                      {
                          pixel->colourSum[i] = w * c[i];
                          pixel->normalSum[i] = w * n[i];
                      }
                      pixel->depthSum = w * depth;
                      if (lists)
                      {
                          frameBuffer->emptyList(x, imageRow);
                          frameBuffer->appendVisibleSurfel(x, imageRow, surfel);
                      }
                  }
                  else
                  {
                      return;
                  }
                  if (pixelSurfel)
                  {
                      pixel->surfel = surfel;
                  }
                  if (pixelObject)
                  {
                      frameBuffer->setObjectAtPixel(x, imageRow, object);
                  }
              });
}

void subtract(const SplatContext& context, const SplatSetup& s, const SplatTarget& target)
{
    SurfelGPFrameBuffer* frameBuffer = context.frameBuffer;
    const bool lists = context.attributes & FrameBufferInterface::VISIBLE_SURFELS;
    const float* n = s.normal;
    const float* c = s.colour;
    rasterize(context, s, target,
              [&](SplatPixel* pixel, int x, int imageRow, float w, float depth)
              {
                  if (!(pixel->zMax >= s.zNear && pixel->zMin <= s.zFar))
                  {
                      return;
                  }
                  pixel->weightSum -= w;
                  if (pixel->weightSum > subtractWeightFloor)
                  {
                      for (int i = 0; i < 3; ++i)
                      {
                          pixel->colourSum[i] -= w * c[i];
                          pixel->normalSum[i] -= w * n[i];
                      }
                      pixel->depthSum -= w * depth;
                      return;
                  }
                  pixel->weightSum = 0.0f;
                  pixel->depthSum = 100000.0f;
                  pixel->zMin = 1000000.0f;
                  pixel->zMax = 1000000.0f;
                  for (int i = 0; i < 3; ++i)
                  {
                      pixel->colourSum[i] = 0.0f;
                      pixel->normalSum[i] = 0.0f;
                  }
                  if (lists)
                  {
                      frameBuffer->emptyList(x, imageRow);
                  }
              });
}

void widen(SplatRect* rect, const SplatRect& splatRect)
{
    rect->x0 = std::min(rect->x0, splatRect.x0);
    rect->y0 = std::min(rect->y0, splatRect.y0);
    rect->x1 = std::max(rect->x1, splatRect.x1);
    rect->y1 = std::max(rect->y1, splatRect.y1);
}

int channel(float sum, float weight)
{
    // The bias keeps the rounding of sum / weight from losing a unit of an exact colour.
    return static_cast<int>(std::clamp(sum / weight + resolveBias, 0.0f, 255.0f));
}

} // namespace

void splatLoadContext(SplatEngine* engine, SplatContext* context)
{
    SplatBuffer& buffer = engine->buffer;
    const SplatCamera& camera = engine->camera;
    context->pixels = buffer.pixels.data();
    context->width = buffer.width;
    context->height = buffer.height;
    context->frameBuffer = buffer.frameBuffer;
    context->attributes = buffer.frameBuffer->getAttributes();
    context->mode = buffer.mode;
    context->operation = buffer.operation;
    context->depthSlopeClamp =
        buffer.operation == SPLAT_ADD ? buffer.blendingThresholds[2] : subtractDepthSlopeClamp;
    context->kappa = buffer.cutoffRadius * buffer.cutoffRadius;
    context->tableLast = static_cast<int>(buffer.table.size()) - 1;
    context->tableScale =
        context->kappa > 0.0f ? static_cast<float>(buffer.table.size()) / context->kappa : 0.0f;
    context->table = buffer.table.data();
    if (context->attributes & FrameBufferInterface::VISIBLE_SURFELS)
    {
        buffer.frameBuffer->beginListDrawing();
    }
    context->shading = engine->shader.shadingEnabled;
    context->lights.clear();
    for (const Light& light : engine->shader.lights->lights)
    {
        if (light.on)
        {
            context->lights.push_back(light);
        }
    }
    context->nearPlane = camera.nearPlane;
    context->farPlane = camera.farPlane;
    context->tanW = camera.tanW;
    context->tanH = camera.tanH;
    context->camera = &camera;
    context->drawable = buffer.width > 0 && buffer.height > 0 && camera.scale > 0.0f &&
                        context->kappa > 0.0f && camera.tanW > 0.0f && camera.tanH > 0.0f;
    if (context->drawable)
    {
        context->kx = static_cast<float>(buffer.width) / (2.0f * camera.tanW);
        context->ky = static_cast<float>(buffer.height) / (2.0f * camera.tanH);
        context->pixelSize = 2.0f * camera.tanW / (static_cast<float>(buffer.width) * camera.scale);
    }
    else
    {
        context->kx = context->ky = context->pixelSize = 0.0f;
    }
}

void splatReadSurfel(const SurfelInterface* surfel, SplatSurfelRecord* record)
{
    const Vector3D position = surfel->getPosition();
    const Vector3D normal = surfel->getNormal();
    record->position[0] = position.x;
    record->position[1] = position.y;
    record->position[2] = position.z;
    record->normal[0] = normal.x;
    record->normal[1] = normal.y;
    record->normal[2] = normal.z;
    record->radius = surfel->getRadius();
    record->diffuseColor = surfel->getDiffuseColor();
    record->specularColor = surfel->getSpecularColor();
    record->flags = surfel->getFlags();
    record->ambientCoefficient = surfel->getAmbientCoefficient();
    record->diffuseCoefficient = surfel->getDiffuseCoefficient();
    record->specularCoefficient = surfel->getSpecularCoefficient();
    record->exponent = shininessExponent(surfel->getShininess()) + 1;
}

void splatRecordInfo(const SplatContext* context, const SplatSetup* s, SurfelInterface* surfel)
{
    if (context->operation == SPLAT_ADD &&
        (context->attributes & FrameBufferInterface::SPLAT_INFO) && !s->clipped)
    {
        const int bounds[4] = {s->rect.x0, s->rect.y0, s->rect.x1, s->rect.y1};
        context->frameBuffer->setSplatInfo(surfel, s->xs, s->ys, s->z, s->a, 0.5f * s->b, s->cc,
                                           bounds);
    }
}

void splatDraw(const SplatContext* context, const SplatSetup* setup, SurfelInterface* surfel,
               Object* object, const SplatTarget* target)
{
    if (context->operation == SPLAT_ADD)
    {
        add(*context, *setup, surfel, object, *target);
    }
    else
    {
        subtract(*context, *setup, *target);
    }
}

void splatSurfel(const SplatContext* context, SurfelInterface* surfel, Object* object,
                 SplatRect* rect)
{
    SplatSurfelRecord record;
    splatReadSurfel(surfel, &record);
    SplatSetup setup;
    if (!splatSetUp(context, &record, &setup))
    {
        return;
    }
    splatRecordInfo(context, &setup, surfel);
    const SplatTarget whole = {
        context->pixels, context->width, {0, 0, context->width - 1, context->height - 1}};
    splatDraw(context, &setup, surfel, object, &whole);
    widen(rect, setup.rect);
}

void splatCollection(SplatEngine* engine, SurfelCollection* collection, Object* object,
                     SplatRect* rect)
{
    SplatContext context;
    splatLoadContext(engine, &context);
    if (!context.drawable)
    {
        return;
    }
    for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
         surfel = collection->getNextSurfel())
    {
        splatSurfel(&context, surfel, object, rect);
    }
}

void splatArray(SplatEngine* engine, const QVector<SurfelInterface*>* surfels, int count,
                Object* object, SplatRect* rect)
{
    SplatContext context;
    splatLoadContext(engine, &context);
    if (!context.drawable || surfels == nullptr)
    {
        return;
    }
    count = std::min(count, static_cast<int>(surfels->size()));
    for (int i = 0; i < count; ++i)
    {
        splatSurfel(&context, surfels->at(i), object, rect);
    }
}

void splatResolve(SplatEngine* engine, int x0, int y0, int x1, int y1)
{
    SplatBuffer& buffer = engine->buffer;
    SurfelGPFrameBuffer* frameBuffer = buffer.frameBuffer;
    const int imageHeight = frameBuffer->getImage()->height();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, std::min(buffer.width, frameBuffer->getImage()->width()) - 1);
    y1 = std::min(y1, std::min(buffer.height, imageHeight) - 1);
    for (int y = y0; y <= y1; ++y)
    {
        splatResolveRow(buffer.pixels.data() + static_cast<size_t>(y) * buffer.width + x0,
                        x1 - x0 + 1, frameBuffer->getImageRow(imageHeight - 1 - y) + x0);
    }
}

void splatResolveRow(const SplatPixel* pixels, int count, QRgb* row)
{
    for (int x = 0; x < count; ++x)
    {
        // The image keeps the unused top byte at 0xff.
        QRgb value = 0xff8598B5u;
        const float weight = pixels[x].weightSum;
        if (weight != 0.0f)
        {
            value = 0xff000000u | (channel(pixels[x].colourSum[0], weight) << 16) |
                    (channel(pixels[x].colourSum[1], weight) << 8) |
                    channel(pixels[x].colourSum[2], weight);
        }
        row[x] = value;
    }
}
