/*
 * Stores what the renderer knows of each pixel and answers queries about it. Weight, depth, normal
 * and surfel sit in an array borrowed through setSplatPixels(); the picture, surfel lists and
 * objects are the buffer's own and are sized together by allocate(). setSize() drops the borrowed
 * array when the size changes, so a new one must be set before the pixel accessors that read it
 * without a test. startFrame() empties the lists and splat entries, drawing fills them, and the
 * getters then read them. Depth and the normal's z are stored with their sign turned.
 */
#include "SurfelGPFrameBuffer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "SplatEngine.h"
#include "model/Scene.h"
#include "model/SurfelInterface.h"

namespace
{

const int listGrowth = 32;
const int splatInfoGrowth = 1024;
// Qt's 32-bit RGB images keep the unused top byte at 0xff.
const QRgb opaque = 0xff000000u;

} // namespace

SurfelGPFrameBuffer::SurfelGPFrameBuffer(QSize size)
{
    allocate(size);
}

SurfelGPFrameBuffer::~SurfelGPFrameBuffer() = default;

void SurfelGPFrameBuffer::allocate(QSize newSize)
{
    size = newSize;
    // Cleared before it grows again, so that no list survives from the old size, where the same
    // index meant another pixel.
    lists.clear();
    listsInUse = false;
    nofSplatInfoEntries = 0;
    // The renderer starts with the size -1 x -1, which holds no pixel.
    if (newSize.width() > 0 && newSize.height() > 0)
    {
        // The cast makes the product a size_t, so that it cannot overflow an int.
        lists.resize(static_cast<size_t>(newSize.width()) * newSize.height());
        objects.assign(lists.size(), nullptr);
        image = QImage(newSize, QImage::Format_RGB32);
    }
    else
    {
        objects.clear();
        image = QImage();
    }
}

void SurfelGPFrameBuffer::emptyLists()
{
    // Saves walking every pixel when no list was filled. This relies on whoever appends setting
    // listsInUse, as addVisibleSurfel() and beginListDrawing() do.
    if (!listsInUse)
    {
        return;
    }
    for (PixelList& list : lists)
    {
        empty(list);
    }
    listsInUse = false;
}

void SurfelGPFrameBuffer::setValid(bool valid)
{
    // Only the step from valid to invalid discards anything; repeating setValid(false) has no
    // further effect.
    if (this->valid && !valid)
    {
        // Lists left from drawing with other attributes go too: their surfels may be gone.
        emptyLists();
        attributes &= ~VISIBLE_SURFELS;
        nofSplatInfoEntries = 0;
    }
    this->valid = valid;
}

// The picture, the objects and the borrowed pixel array stay as they are; clearObjects() handles
// the objects separately.
void SurfelGPFrameBuffer::startFrame()
{
    emptyLists();
    nofSplatInfoEntries = 0;
}

void SurfelGPFrameBuffer::clearObjects(int x0, int y0, int x1, int y1)
{
    // Both ends are inclusive. With a width of 10, columns 2 to 4 of row 3 are indices 32 to 34,
    // and the + 1 makes the exclusive end 35. The test of x0 against x1 keeps an empty column
    // range from giving std::fill a reversed range. The corners are not clipped to the picture.
    for (int y = y0; y <= y1 && x0 <= x1; ++y)
    {
        std::fill(objects.begin() + listIndex(x0, y), objects.begin() + listIndex(x1, y) + 1,
                  nullptr);
    }
}

void SurfelGPFrameBuffer::setSize(QSize size)
{
    if (size == this->size)
    {
        return;
    }
    allocate(size);
    // The array was laid out for the old size; null makes isPixelCovered() and the depth scans
    // take their branch for no array.
    splatPixels = nullptr;
    valid = false;
}

void SurfelGPFrameBuffer::setColor(int x, int y, QRgb color)
{
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color | opaque;
}

QRgb SurfelGPFrameBuffer::getColor(int x, int y) const
{
    // constScanLine() reads without detaching the image, which scanLine() would do if it were
    // shared.
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

void SurfelGPFrameBuffer::clearImage(QRgb color)
{
    image.fill(color | opaque);
}

void SurfelGPFrameBuffer::addWeight(int x, int y, float weight)
{
    splatPixel(x, y).weightSum += weight;
}

void SurfelGPFrameBuffer::setWeight(int x, int y, float weight)
{
    splatPixel(x, y).weightSum = weight;
}

float SurfelGPFrameBuffer::getWeight(int x, int y) const
{
    return splatPixel(x, y).weightSum;
}

void SurfelGPFrameBuffer::addVisibleSurfel(int x, int y, SurfelInterface* surfel)
{
    // Pixels outside the picture are ignored, so a caller need not clip; appendVisibleSurfel() has
    // no such test.
    if (!isInside(x, y))
    {
        return;
    }
    appendTo(lists[listIndex(x, y)], surfel);
    listsInUse = true;
}

void SurfelGPFrameBuffer::appendTo(PixelList& list, SurfelInterface* surfel)
{
    if (!list.inUse)
    {
        // A new array of the first size, in the memory of the old one: nothing of an earlier
        // frame stays in it.
        list.surfels.resize(0);
        list.surfels.resize(listGrowth);
        list.inUse = true;
    }
    else if (list.count == static_cast<unsigned int>(list.surfels.size()))
    {
        // The array is full: the 33rd surfel grows it from 32 to 64 entries. Those past count hold
        // no surfel, so readers must stop at count and not at the array's size.
        list.surfels.resize(list.count + listGrowth);
    }
    list.surfels[list.count] = surfel;
    ++list.count;
}

void SurfelGPFrameBuffer::getVisibleSurfels(int x, int y, const QVector<SurfelInterface*>** surfels,
                                            unsigned int* count) const
{
    // A pixel outside the picture and one without a list give the same answer, null and 0.
    // Otherwise the caller gets a pointer into this buffer, which ends with the next change of
    // size and whose contents change as the list is refilled.
    if (!isInside(x, y) || !lists[listIndex(x, y)].inUse)
    {
        *surfels = nullptr;
        *count = 0;
        return;
    }
    const PixelList& list = lists[listIndex(x, y)];
    *surfels = &list.surfels;
    *count = list.count;
}

void SurfelGPFrameBuffer::setDepth(int x, int y, float depth)
{
    SplatPixel& pixel = splatPixel(x, y);
    // Kept as a weighted sum, so the weight must be set first. Depth 4 at weight 0.5 is stored as
    // -2, and getDepth() returns 2 / 0.5 = 4; changing the weight afterwards changes the depth
    // that is read.
    pixel.depthSum = -depth * pixel.weightSum;
}

// Needs a covered pixel, since a weight of zero leaves nothing to divide by; isPixelCovered()
// tells.
float SurfelGPFrameBuffer::getDepth(int x, int y) const
{
    const SplatPixel& pixel = splatPixel(x, y);
    return -pixel.depthSum / pixel.weightSum;
}

void SurfelGPFrameBuffer::setNormal(int x, int y, float nx, float ny, float nz)
{
    SplatPixel& pixel = splatPixel(x, y);
    pixel.normalSum[0] = nx;
    pixel.normalSum[1] = ny;
    pixel.normalSum[2] = -nz;
}

void SurfelGPFrameBuffer::setNormal(int x, int y, Vector3D normal)
{
    setNormal(x, y, normal.x, normal.y, normal.z);
}

// Normalizing makes the length of the stored sum irrelevant, and z gets back the sign setNormal()
// turned: (0, 0, 2) is stored as (0, 0, -2) and returned as (0, 0, 1).
Vector3D SurfelGPFrameBuffer::getNormal(int x, int y)
{
    const SplatPixel& pixel = splatPixel(x, y);
    Vector3D normal(pixel.normalSum[0], pixel.normalSum[1], pixel.normalSum[2]);
    normal.normalize();
    normal.z = -normal.z;
    return normal;
}

SurfelInterface* SurfelGPFrameBuffer::getSurfel(int x, int y)
{
    return splatPixel(x, y).surfel;
}

// Only the surfel list is emptied; weight, colour and object stay. listsInUse stays set too, since
// other pixels may still have lists.
void SurfelGPFrameBuffer::resetPosition(int x, int y)
{
    if (!isInside(x, y))
    {
        return;
    }
    empty(lists[listIndex(x, y)]);
}

bool SurfelGPFrameBuffer::isPixelCovered(int x, int y) const
{
    // The order matters: the position and the array must be checked before the pixel is read.
    return isInside(x, y) && splatPixels != nullptr && splatPixel(x, y).weightSum != 0.0f;
}

bool SurfelGPFrameBuffer::allPixelsCovered()
{
    if (splatPixels == nullptr)
    {
        return true;
    }
    // There is one list per pixel, so this is also the length of the pixel array. The scan visits
    // every pixel, so the differing row order does not matter.
    const size_t count = lists.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (splatPixels[i].weightSum == 0.0f)
        {
            return false;
        }
    }
    return true;
}

// The caller owns the returned image. A first pass finds the range of depths, a second maps it to
// greys; uncovered pixels stay 0.
QImage* SurfelGPFrameBuffer::getZImage() const
{
    if (lists.empty())
    {
        return new QImage();
    }
    QImage* zImage = new QImage(size, QImage::Format_Indexed8);
    QVector<QRgb> greys(256);
    for (int i = 0; i < 256; ++i)
    {
        greys[i] = qRgb(i, i, i);
    }
    zImage->setColorTable(greys);
    zImage->fill(0);
    if (splatPixels == nullptr)
    {
        return zImage;
    }

    // Each bound starts at the opposite extreme, so the first covered pixel sets both. The larger
    // depth counts as nearer.
    float nearest = -FLT_MAX;
    float farthest = FLT_MAX;
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
        {
            const SplatPixel& pixel = splatPixel(x, y);
            if (pixel.weightSum != 0.0f)
            {
                const float depth = -pixel.depthSum / pixel.weightSum;
                nearest = std::max(nearest, depth);
                farthest = std::min(farthest, depth);
            }
        }
    }
    // False when no pixel is covered or all depths are equal; the image then stays black and the
    // division below never sees zero.
    if (!(nearest > farthest))
    {
        return zImage;
    }
    // The farthest depth maps to 0 and the nearest to 255. For depths from -10 to -2 the scale is
    // 31.875, so -6 gives 127.5, cut to 127.
    const float scale = 255.0f / (nearest - farthest);
    for (int y = 0; y < size.height(); ++y)
    {
        uchar* row = zImage->scanLine(y);
        for (int x = 0; x < size.width(); ++x)
        {
            const SplatPixel& pixel = splatPixel(x, y);
            if (pixel.weightSum != 0.0f)
            {
                const float depth = -pixel.depthSum / pixel.weightSum;
                row[x] = static_cast<uchar>(std::clamp((depth - farthest) * scale, 0.0f, 255.0f));
            }
        }
    }
    return zImage;
}

// Lists each surfel once, however many pixels show it, using MARKED as the sign that it was
// already taken. The surfels in the result stay marked, and the caller owns the list.
QList<SurfelInterface*>* SurfelGPFrameBuffer::getAllVisibleSurfels()
{
    QList<SurfelInterface*>* visible = new QList<SurfelInterface*>();
    if (!listsInUse)
    {
        return visible;
    }
    Scene* scene = Scene::getInstance();
    // Old marks must go from all lists before the second pass, or a surfel marked earlier would be
    // missing from the result.
    for (const PixelList& list : lists)
    {
        for (unsigned int i = 0; i < list.count; ++i)
        {
            scene->setSurfelFlagOn(list.surfels[i], SurfelInterface::MARKED, false, false);
        }
    }
    // Lists are stored row by row from the top, the order in which surfels are reported.
    for (const PixelList& list : lists)
    {
        for (unsigned int i = 0; i < list.count; ++i)
        {
            SurfelInterface* surfel = list.surfels[i];
            if (!surfel->testFlag(SurfelInterface::MARKED))
            {
                visible->append(surfel);
                scene->setSurfelFlagOn(surfel, SurfelInterface::MARKED, true, false);
            }
        }
    }
    return visible;
}

void SurfelGPFrameBuffer::markAllSurfels()
{
    Scene* scene = Scene::getInstance();
    // Empty lists have a count of 0 and are passed over; a surfel in several lists is simply
    // marked again.
    for (const PixelList& list : lists)
    {
        for (unsigned int i = 0; i < list.count; ++i)
        {
            scene->setSurfelFlagOn(list.surfels[i], SurfelInterface::MARKED, true, false);
        }
    }
}

// Works on the stored sign, the opposite of getDepth(). A single uncovered pixel makes the result
// infinite, and the result never falls below the starting value.
float SurfelGPFrameBuffer::getMaxZValue() const
{
    float largest = 1.1754944e-38f;
    if (splatPixels == nullptr)
    {
        return largest;
    }
    const size_t count = lists.size();
    for (size_t i = 0; i < count; ++i)
    {
        const SplatPixel& pixel = splatPixels[i];
        // An uncovered pixel lies infinitely far away.
        const float depth = pixel.weightSum != 0.0f ? pixel.depthSum / pixel.weightSum : INFINITY;
        largest = std::max(largest, depth);
    }
    return largest;
}

// Uses the stored sign as getMaxZValue() does, but skips uncovered pixels; with none covered the
// starting value is returned.
float SurfelGPFrameBuffer::getMinZValue() const
{
    float smallest = 3.4028235e38f;
    if (splatPixels == nullptr)
    {
        return smallest;
    }
    const size_t count = lists.size();
    for (size_t i = 0; i < count; ++i)
    {
        const SplatPixel& pixel = splatPixels[i];
        if (pixel.weightSum != 0.0f)
        {
            smallest = std::min(smallest, pixel.depthSum / pixel.weightSum);
        }
    }
    return smallest;
}

void SurfelGPFrameBuffer::setSplatInfo(SurfelInterface* surfel, float xs, float ys, float z,
                                       float m00, float m01, float m11, const int* bounds)
{
    const MyGeomkit::splat entry = {
        z, {m00, m01, m01, m11}, {bounds[0], bounds[1], bounds[2], bounds[3]}};
    // The centre's y is measured from the opposite edge: at height 100, a ys of 30 is stored as
    // 70.
    appendSplatInfo(surfel, {xs, static_cast<float>(size.height()) - ys}, entry);
}

void SurfelGPFrameBuffer::appendSplatInfo(SurfelInterface* surfel,
                                          MyGeomkit::textureCoordinate centre,
                                          const MyGeomkit::splat& splat)
{
    // The three arrays run in parallel and grow together, so one index names the same splat in
    // each. They are usually longer than the number of entries, so readers must go by
    // getNofSplatInfoEntries().
    if (nofSplatInfoEntries == splatSurfels.size())
    {
        const int grown = nofSplatInfoEntries + splatInfoGrowth;
        splatSurfels.resize(grown);
        splatCentres.resize(grown);
        splats.resize(grown);
    }
    splatSurfels[nofSplatInfoEntries] = surfel;
    splatCentres[nofSplatInfoEntries] = centre;
    splats[nofSplatInfoEntries] = splat;
    ++nofSplatInfoEntries;
}

int SurfelGPFrameBuffer::reserveSplatInfo(int count)
{
    const int first = nofSplatInfoEntries;
    const int needed = first + count;
    if (needed > splatSurfels.size())
    {
        // As many steps as appending one by one would take.
        const int steps = (needed - static_cast<int>(splatSurfels.size()) + splatInfoGrowth - 1) /
                          splatInfoGrowth;
        // Rounded up to whole steps: with 1000 entries in arrays of 1024, a count of 100 lacks 76
        // places, which is one step, so the arrays grow to 2048 and 1000 is returned.
        const int grown = static_cast<int>(splatSurfels.size()) + steps * splatInfoGrowth;
        splatSurfels.resize(grown);
        splatCentres.resize(grown);
        splats.resize(grown);
    }
    // Taken after growing, which may move the arrays. data() also detaches them here, in one
    // thread, so that setSplatInfoAt() can write through plain pointers. Another growth makes
    // these pointers stale, so the reserved entries must be filled before that.
    splatSurfelData = splatSurfels.data();
    splatCentreData = splatCentres.data();
    splatData = splats.data();
    // The entries count from now on, though they are not yet written; readers must wait until all
    // are filled.
    nofSplatInfoEntries = needed;
    return first;
}

void SurfelGPFrameBuffer::setSplatInfoAt(int index, SurfelInterface* surfel, float xs, float ys,
                                         float z, float m00, float m01, float m11,
                                         const int* bounds)
{
    // The index is not checked and must come from the reserved range; threads must use different
    // ones. The values are stored as setSplatInfo() stores them.
    splatSurfelData[index] = surfel;
    splatCentreData[index] = {xs, static_cast<float>(size.height()) - ys};
    splatData[index] = {z, {m00, m01, m01, m11}, {bounds[0], bounds[1], bounds[2], bounds[3]}};
}
