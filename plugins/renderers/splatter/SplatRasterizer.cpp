/*
 * Draws surfels as elliptical splats into the pixel buffer and turns the result into image
 * colours. splatLoadContext takes a snapshot of the engine's settings, and has to run again after
 * any of them changes. Each surfel is then read into a record, set up as a conic with a depth
 * interval, and walked pixel by pixel, where add or subtract changes weighted sums of colour,
 * normal and depth. splatResolve finally divides the colour sums by the weight. Splats already set
 * up can also be drawn in batches into a tile, by the same add code or its AVX2 counterpart.
 */
#include "SplatRasterizer.h"

#include <algorithm>
#include <cmath>

#include "SplatInstructions.h"
#include "SplatSetUpLanes.h"
#include "SurfelGPFrameBuffer.h"
#include "model/SurfelCollection.h"
#include "model/SurfelInterface.h"

namespace
{

// The subtract operation always clamps the depth slopes with this factor, so that taking a
// surfel out uses the depth interval it was most likely added with.
const float subtractDepthSlopeClamp = 8.0f;
// A pixel left with no more weight than this counts as empty. Rounding leaves a small remainder
// when the last splat is taken out, and dividing by it would give wild colours.
const float subtractWeightFloor = 0.001f;

// The range test is negated so that NaN, which fails both comparisons, also ends up as 0. A
// shininess of 300.7 becomes 300 and then 44.
int shininessExponent(float shininess)
{
    // Truncated and kept in eight bits; values no int can hold count as 0.
    if (!(shininess > -2.0e9f && shininess < 2.0e9f))
    {
        return 0;
    }
    return static_cast<int>(shininess) & 0xff;
}

} // namespace

SplatLights splatLightsOf(const SplatContext* context)
{
    // The result points into the context's own light vector, so it is valid only while that vector
    // stays unchanged.
    return {context->lights.data(), static_cast<int>(context->lights.size())};
}

// Runs the lane template with plain float, int and bool, as a vector of one lane. When the surfel
// gives no valid splat, the result is false and setup is left unwritten.
bool splatSetUp(const SplatContext* context, const SplatSurfelRecord* surfel, SplatSetup* setup)
{
    const SplatLaneSurfels<float, int> lane = {
        {surfel->position[0], surfel->position[1], surfel->position[2]},
        {surfel->normal[0], surfel->normal[1], surfel->normal[2]},
        surfel->radius,
        static_cast<int>(surfel->diffuseColor),
        static_cast<int>(surfel->specularColor),
        surfel->flags,
        surfel->ambientCoefficient,
        surfel->diffuseCoefficient,
        surfel->specularCoefficient,
        surfel->exponent};
    SplatLaneSetUps<float, bool> s;
    lanesSetUp<float, bool, int>(*context, splatLightsOf(context), lane, true, &s);
    if (!s.valid)
    {
        return false;
    }
    splatStoreLane(s, setup);
    return true;
}

namespace
{

// Walks the pixels of the splat's rectangle inside its conic by forward differences and calls
// visit(pixel, object slot, x, image row, weight, fragment depth) for each that lies in the
// target. Every row starts at the rectangle's left edge whatever the target, so that a pixel gets
// the same values bit for bit in a tile as in the whole picture.
template <typename Visit>
inline __attribute__((always_inline)) void
rasterize(const SplatContext& context, const SplatSetup& s, const SplatTarget& target, Visit visit)
{
    const float kappa = context.kappa;
    const float a = s.a;
    const float b = s.b;
    const float cc = s.cc;
    const float secondDifference = 2.0f * a;
    // Pixel centres lie at half coordinates, so this is the distance from the splat's centre to
    // the centre of the leftmost pixel.
    const float firstDx = static_cast<float>(s.rect.x0) + 0.5f - s.xs;
    const SplatRect& clip = target.clip;
    const int firstRow = std::max(s.rect.y0, clip.y0);
    const int lastRow = std::min(s.rect.y1, clip.y1);
    const int firstColumn = std::max(s.rect.x0, clip.x0);
    const int lastColumn = std::min(s.rect.x1, clip.x1);
    const float tableScale = context.tableScale;
    const int tableLast = context.tableLast;
    const float* table = context.table;
    for (int y = firstRow; y <= lastRow; ++y)
    {
        const float dy = static_cast<float>(y) + 0.5f - s.ys;
        // The conic is q = a dx^2 + b dx dy + cc dy^2. One step to the right adds a(2 dx + 1) + b
        // dy, and that step itself grows by 2a. With a = 1, dy = 0 and dx starting at -1.5, q runs
        // 2.25, 0.25, 0.25, 2.25 while the difference runs -2, 0, 2.
        float q = (a * firstDx + b * dy) * firstDx + cc * dy * dy;
        float difference = a * (2.0f * firstDx + 1.0f) + b * dy;
        float depth = s.z + s.depthSlopeX * firstDx + s.depthSlopeY * dy;
        // Taking off clip.x0 here lets row be indexed by the picture's column x, although the
        // target's memory starts at the clip's corner. The object row below works the same way,
        // and its stride may be negative.
        SplatPixel* row =
            target.pixels + static_cast<ptrdiff_t>(y - clip.y0) * target.stride - clip.x0;
        Object** objectRow = target.objects + (y - clip.y0) * target.objectStride - clip.x0;
        const int imageRow = context.height - 1 - y;
        bool inside = false;
        for (int x = s.rect.x0; x <= lastColumn; ++x)
        {
            if (q < kappa)
            {
                inside = true;
                if (x >= firstColumn)
                {
                    // tableScale is the table size over kappa, so with kappa 1 and 1024 entries q
                    // = 0.25 reads entry 256. A q just below kappa can round up to the table size,
                    // which the minimum brings back to the last entry.
                    const int index = std::min(static_cast<int>(q * tableScale), tableLast);
                    visit(row + x, objectRow + x, x, imageRow, s.weightScale * table[index], depth);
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

// What the add operation needs of a pass.
struct AddPass
{
    SurfelGPFrameBuffer* frameBuffer;
    bool draws;
    bool lists;
    bool pixelSurfel;
    bool pixelObject;
};

// Drawing takes place for COLOR or VISIBLE_SURFELS; with neither, add returns at once, and
// PIXEL_SURFEL and PIXEL_OBJECT have no effect by themselves.
AddPass addPassOf(const SplatContext& context)
{
    const int attributes = context.attributes;
    return {context.frameBuffer,
            (attributes & (FrameBufferInterface::VISIBLE_SURFELS | FrameBufferInterface::COLOR)) !=
                0,
            (attributes & FrameBufferInterface::VISIBLE_SURFELS) != 0,
            (attributes & FrameBufferInterface::PIXEL_SURFEL) != 0,
            (attributes & FrameBufferInterface::PIXEL_OBJECT) != 0};
}

inline __attribute__((always_inline)) void add(const SplatContext& context, const AddPass& pass,
                                               const SplatSetup& s, SurfelInterface* surfel,
                                               Object* object, const SplatTarget& target)
{
    if (!pass.draws)
    {
        return;
    }
    const float* n = s.normal;
    const float* c = s.colour;
    rasterize(
        context, s, target,
        [&](SplatPixel * pixel, Object * *objectSlot, int x, int imageRow, float w, float depth)
            __attribute__((always_inline)) {
                // The splat's depth interval decides what happens. On a pixel holding 10 to 12, a
                // splat of 11 to 13 overlaps, is blended in and widens the interval to 10 to 13;
                // one of 5 to 7 lies in front and replaces the contents; one of 20 to 21 is hidden
                // and dropped. As the interval widens with each blend, the result can depend on
                // the drawing order.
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
                    if (pass.lists)
                    {
                        pass.frameBuffer->appendVisibleSurfel(x, imageRow, surfel);
                    }
                }
                else if (s.zNear < pixel->zMin)
                {
                    // Assignments, not additions: they discard the surface now covered, or the
                    // large values of a cleared pixel, which must never enter the sums.
                    pixel->zMin = s.zNear;
                    pixel->zMax = s.zFar;
                    pixel->weightSum = w;
                    for (int i = 0; i < 3; ++i)
                    {
                        pixel->colourSum[i] = w * c[i];
                        pixel->normalSum[i] = w * n[i];
                    }
                    pixel->depthSum = w * depth;
                    if (pass.lists)
                    {
                        // The listed surfels belong to the surface just covered, so they go before
                        // the new one is entered.
                        pass.frameBuffer->emptyList(x, imageRow);
                        pass.frameBuffer->appendVisibleSurfel(x, imageRow, surfel);
                    }
                }
                else
                {
                    // Leaves only the visitor, for this one pixel, so that a hidden splat cannot
                    // claim the pixel's surfel or object below.
                    return;
                }
                if (pass.pixelSurfel)
                {
                    // The last splat that was blended in or put in front wins, whichever of the
                    // blended ones is nearest.
                    pixel->surfel = surfel;
                }
                if (pass.pixelObject)
                {
                    *objectSlot = object;
                }
            });
}

// Undoes the blending of add by taking the same weighted values out of the sums. The weight goes
// first, because it decides whether the pixel survives. While it does, zMin and zMax keep their
// width, since the sums cannot tell which splat set them.
void subtract(const SplatContext& context, const SplatSetup& s, const SplatTarget& target)
{
    SurfelGPFrameBuffer* frameBuffer = context.frameBuffer;
    const bool lists = context.attributes & FrameBufferInterface::VISIBLE_SURFELS;
    const float* n = s.normal;
    const float* c = s.colour;
    rasterize(context, s, target,
              [&](SplatPixel* pixel, Object**, int x, int imageRow, float w, float depth)
              {
                  // An emptied or cleared pixel has both bounds far behind any ordinary splat, so
                  // it fails this test and its weight does not go negative.
                  if (!(pixel->zMax >= s.zNear && pixel->zMin <= s.zFar))
                  {
                      return;
                  }
                  pixel->weightSum -= w;
                  // From a weight of 0.9, taking out 0.4 leaves 0.5 and the other sums are reduced
                  // to match; taking out 0.8995 leaves 0.0005 and the pixel is emptied.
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
                  // The weight must become exactly zero, as resolving compares it with zero, and
                  // the depth bounds must be the cleared ones so that the next splat added
                  // replaces the contents.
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

// Only ever grows the rectangle, so callers have to start from an inverted one, with large x0 and
// y0 and negative x1 and y1; a zeroed one would always include pixel (0, 0).
void widen(SplatRect* rect, const SplatRect& splatRect)
{
    rect->x0 = std::min(rect->x0, splatRect.x0);
    rect->y0 = std::min(rect->y0, splatRect.y0);
    rect->x1 = std::max(rect->x1, splatRect.x1);
    rect->y1 = std::max(rect->y1, splatRect.y1);
}

// The weight must not be zero. Clamping comes before the conversion, because a quotient of 300
// would not fit in eight bits and would spill into the neighbouring channel when shifted into
// place.
int channel(float sum, float weight)
{
    return static_cast<int>(std::clamp(sum / weight + splatResolveBias, 0.0f, 255.0f));
}

} // namespace

// The context borrows the pixels, the table and the camera from the engine, so the engine must
// outlive it. The lights are copied and the scalars are values of this moment. Callers must check
// drawable before they set up or draw anything.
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
    // Maps q from 0 up to kappa onto the table's entries: a cutoff radius of 2 gives kappa 4, and
    // 1024 entries then give a scale of 256. A zero kappa would divide by zero, so it gets 0 and
    // makes the context undrawable below.
    context->tableScale =
        context->kappa > 0.0f ? static_cast<float>(buffer.table.size()) / context->kappa : 0.0f;
    context->table = buffer.table.data();
    if (context->attributes & FrameBufferInterface::VISIBLE_SURFELS)
    {
        // Comes before any drawing with this context, which appends to the visible-surfel lists
        // and empties them.
        buffer.frameBuffer->beginListDrawing();
    }
    context->shading = engine->shader.shadingEnabled;
    // The same context may be loaded more than once, so lights from the previous load have to go.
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
    // These tests protect the divisions below. Each is written so that NaN fails it too, and a
    // transformation whose first column is zero is ruled out by its scale of 0.
    context->drawable = buffer.width > 0 && buffer.height > 0 && camera.scale > 0.0f &&
                        context->kappa > 0.0f && camera.tanW > 0.0f && camera.tanH > 0.0f;
    if (context->drawable)
    {
        // At depth 1 the view is 2 tanW wide, so kx is the number of pixels per unit of x / z: a
        // width of 800 with tanW 0.5 gives 800. pixelSize is the width of one pixel at depth 1 in
        // object units, 0.00125 here for a scale of 1 and half that for a scale of 2.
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
    // The exponent helper returns 0 to 255, so the stored value is between 1 and 256 and never
    // zero.
    record->exponent = shininessExponent(surfel->getShininess()) + 1;
}

// Kept only when adding, when the frame buffer asks for it, and for splats not marked as clipped.
void splatRecordInfo(const SplatContext* context, const SplatSetup* s, SurfelInterface* surfel)
{
    if (context->operation == SPLAT_ADD &&
        (context->attributes & FrameBufferInterface::SPLAT_INFO) && !s->clipped)
    {
        const int bounds[4] = {s->rect.x0, s->rect.y0, s->rect.x1, s->rect.y1};
        // b is the whole coefficient of dx dy; half of it is the off-diagonal entry of the conic's
        // symmetric 2 x 2 matrix.
        context->frameBuffer->setSplatInfo(surfel, s->xs, s->ys, s->z, s->a, 0.5f * s->b, s->cc,
                                           bounds);
    }
}

void splatDraw(const SplatContext* context, const SplatSetup* setup, SurfelInterface* surfel,
               Object* object, const SplatTarget* target)
{
    if (context->operation == SPLAT_ADD)
    {
        add(*context, addPassOf(*context), *setup, surfel, object, *target);
    }
    else
    {
        subtract(*context, *setup, *target);
    }
}

void splatDrawSplats(const SplatPasses* passes, const SplatSetup* splats, int count,
                     const SplatTarget* target)
{
    // The vector code is used only for targets whose pixels and objects share one stride and whose
    // width is at most splatLargestTileSize; x1 is inclusive, hence the strict comparison. A whole
    // picture has a negative object stride and so takes the scalar path.
    if (splatAreVectorInstructionsEnabled() && target->objectStride == target->stride &&
        target->clip.x1 - target->clip.x0 < splatLargestTileSize)
    {
        splatDrawSplatsAvx2(passes, splats, count, target);
    }
    else
    {
        splatDrawSplatsScalar(passes, splats, count, target);
    }
}

// Always adds, whatever operation the contexts hold. Splats are drawn in array order, which
// matters for blending, and the values derived from a pass are reloaded only when the pass index
// changes, so runs of one pass are cheapest.
void splatDrawSplatsScalar(const SplatPasses* passes, const SplatSetup* splats, int count,
                           const SplatTarget* target)
{
    // No pass has this index, so the first splat loads its context.
    int current = -1;
    const SplatContext* context = nullptr;
    AddPass pass = {};
    Object* object = nullptr;
    SurfelInterface* const* surfels = nullptr;
    bool surfelNeeded = false;
    for (int i = 0; i < count; ++i)
    {
        const SplatSetup& splat = splats[i];
        if (splat.pass != current)
        {
            current = splat.pass;
            context = passes->contexts[current];
            pass = addPassOf(*context);
            object = passes->objects[current];
            surfels = passes->surfels[current];
            surfelNeeded = pass.lists || pass.pixelSurfel;
        }
        // The surfel array is read only when the pass stores surfels in lists or pixels; otherwise
        // add gets a null pointer it never uses.
        add(*context, pass, splat, surfelNeeded ? surfels[splat.surfel] : nullptr, object, *target);
    }
}

// Pixels and objects run in opposite directions, so the object pointer starts at the image row of
// splat row 0 and steps backwards: with a height of 480, row 0 maps to image row 479 and row 2 to
// 477. The step is the frame buffer's full width, which may exceed the context's.
SplatTarget splatWholePicture(const SplatContext* context)
{
    const int width = context->width;
    const int height = context->height;
    const ptrdiff_t frameBufferWidth = context->frameBuffer->getSize().width();
    // Image rows run top down, splat-buffer rows bottom up.
    return {context->pixels,
            width,
            context->frameBuffer->getObjectPixels() + (height - 1) * frameBufferWidth,
            -frameBufferWidth,
            {0, 0, width - 1, height - 1}};
}

namespace
{

// A surfel without a valid set-up changes neither the pixels nor rect. For any other, rect grows
// by the splat's whole rectangle, even if every pixel of it turns out to be hidden.
void drawSurfel(const SplatContext* context, const SplatTarget& whole, SurfelInterface* surfel,
                Object* object, SplatRect* rect)
{
    SplatSurfelRecord record;
    splatReadSurfel(surfel, &record);
    SplatSetup setup;
    if (!splatSetUp(context, &record, &setup))
    {
        return;
    }
    splatRecordInfo(context, &setup, surfel);
    splatDraw(context, &setup, surfel, object, &whole);
    widen(rect, setup.rect);
}

} // namespace

// For callers that load one context and draw many surfels with it. The context must be drawable,
// which is not tested here.
void splatSurfel(const SplatContext* context, SurfelInterface* surfel, Object* object,
                 SplatRect* rect)
{
    drawSurfel(context, splatWholePicture(context), surfel, object, rect);
}

// Loads the context once for the whole collection, so settings changed during the walk have no
// effect on it. When nothing can be drawn, rect stays as it was.
void splatCollection(SplatEngine* engine, SurfelCollection* collection, Object* object,
                     SplatRect* rect)
{
    SplatContext context;
    splatLoadContext(engine, &context);
    if (!context.drawable)
    {
        return;
    }
    const SplatTarget whole = splatWholePicture(&context);
    for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
         surfel = collection->getNextSurfel())
    {
        drawSurfel(&context, whole, surfel, object, rect);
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
    // Limits count to the vector's size; a negative count draws nothing.
    count = std::min(count, static_cast<int>(surfels->size()));
    const SplatTarget whole = splatWholePicture(&context);
    for (int i = 0; i < count; ++i)
    {
        drawSurfel(&context, whole, surfels->at(i), object, rect);
    }
}

// Takes an inclusive rectangle in splat-buffer coordinates and cuts it to what both the buffer and
// the image hold, so a rectangle that reaches outside is allowed.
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
        // The rows are flipped here: in an image 480 high, splat row 0 goes to image row 479. Both
        // pointers start at column x0, and the count adds 1 because x1 is inclusive.
        splatResolveRow(buffer.pixels.data() + static_cast<size_t>(y) * buffer.width + x0,
                        x1 - x0 + 1, frameBuffer->getImageRow(imageHeight - 1 - y) + x0);
    }
}

void splatResolveRow(const SplatPixel* pixels, int count, QRgb* row)
{
    int x = 0;
    if (splatAreVectorInstructionsEnabled())
    {
        // Returns how many leading pixels it has finished; the scalar loop goes on from there and
        // does the whole row when the vector code is off.
        x = splatResolveRowAvx2(pixels, count, row);
    }
    for (; x < count; ++x)
    {
        // The image keeps the unused top byte at 0xff.
        QRgb value = 0xff8598B5u;
        const float weight = pixels[x].weightSum;
        // Clearing and emptying store an exact zero, so the plain comparison is enough to leave
        // uncovered pixels in the background colour and to keep the division in channel from
        // dividing by zero.
        if (weight != 0.0f)
        {
            value = 0xff000000u | (channel(pixels[x].colourSum[0], weight) << 16) |
                    (channel(pixels[x].colourSum[1], weight) << 8) |
                    channel(pixels[x].colourSum[2], weight);
        }
        row[x] = value;
    }
}
