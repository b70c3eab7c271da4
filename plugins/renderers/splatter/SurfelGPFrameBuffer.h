#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QVector>
#include <memory>
#include <vector>

#include "SplatEngine.h"
#include "plugins/FrameBufferInterface.h"

// The Splatter renderer's frame buffer. Colour sums, weights, depths, normals and the pixel's
// surfel live in the rasterizer's pixel array, which this buffer shares; it adds the picture,
// the visible-surfel lists, the object per pixel and the splat information.
class SurfelGPFrameBuffer final : public FrameBufferInterface
{
public:
    explicit SurfelGPFrameBuffer(QSize size);
    ~SurfelGPFrameBuffer() override;
    SurfelGPFrameBuffer(const SurfelGPFrameBuffer&) = delete;
    SurfelGPFrameBuffer& operator=(const SurfelGPFrameBuffer&) = delete;

    void setAttributes(int attributes) override { this->attributes = attributes; }
    int getAttributes() const override { return attributes; }
    void setValid(bool valid) override;
    bool isValid() const override { return valid; }
    void setSize(QSize size) override;
    QSize getSize() override { return size; }
    void setColor(int x, int y, QRgb color) override;
    QRgb getColor(int x, int y) const override;
    const QImage* getImage() const override { return &image; }
    void clearImage(QRgb color) override;
    void addWeight(int x, int y, float weight) override;
    void setWeight(int x, int y, float weight) override;
    float getWeight(int x, int y) const override;
    void addVisibleSurfel(int x, int y, SurfelInterface* surfel) override;
    void getVisibleSurfels(int x, int y, const QVector<SurfelInterface*>** surfels,
                           unsigned int* count) const override;
    void setDepth(int x, int y, float depth) override;
    float getDepth(int x, int y) const override;
    void setNormal(int x, int y, float nx, float ny, float nz) override;
    void setNormal(int x, int y, Vector3D normal) override;
    Vector3D getNormal(int x, int y) override;
    SurfelInterface* getSurfel(int x, int y) override;
    void resetPosition(int x, int y) override;
    bool isPixelCovered(int x, int y) const override;
    Object* getObjectAtPixel(int x, int y) const override { return objects[listIndex(x, y)]; }
    void setObjectAtPixel(int x, int y, Object* object) override
    {
        objects[listIndex(x, y)] = object;
    }
    bool allPixelsCovered() override;
    QImage* getZImage() const override;
    QList<SurfelInterface*>* getAllVisibleSurfels() override;
    float getMaxZValue() const override;
    float getMinZValue() const override;
    void setSplatInfo(SurfelInterface* surfel, float xs, float ys, float z, float m00, float m01,
                      float m11, const int* bounds) override;
    int getNofSplatInfoEntries() const override { return nofSplatInfoEntries; }
    const QVector<SurfelInterface*>& getSurfelsInViewFrustum() const override
    {
        return splatSurfels;
    }
    const QVector<MyGeomkit::textureCoordinate>& getTextureCoordinatesInViewFrustum() const override
    {
        return splatCentres;
    }
    const QVector<MyGeomkit::splat>& getSplatsInViewFrustum() const override { return splats; }

    // Every surfel in a visible-surfel list gets MARKED, without announcing.
    void markAllSurfels();
    // The rasterizer's pixel array for the current size; not owned.
    void setSplatPixels(SplatPixel* pixels) { splatPixels = pixels; }
    const SplatPixel* getSplatPixels() const { return splatPixels; }
    // One row of the picture, for writing a whole row at once.
    QRgb* getImageRow(int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)); }
    // Empties the visible-surfel lists and the splat information, for a frame drawn from scratch.
    void startFrame();
    // Forgets the object of the pixels of image rows [y0, y1], columns [x0, x1]; a frame drawn
    // from scratch does so for every pixel, tile by tile or at once.
    void clearObjects(int x0, int y0, int x1, int y1);
    // The object of every pixel, rows top down, width() apart; threads may write disjoint
    // pixels.
    Object** getObjectPixels() { return objects.data(); }
    // Makes room for count more splat information entries, grown as when they come one by one,
    // and returns the index of the first; setSplatInfoAt then fills them, from any thread.
    int reserveSplatInfo(int count);
    void setSplatInfoAt(int index, SurfelInterface* surfel, float xs, float ys, float z, float m00,
                        float m01, float m11, const int* bounds);

    // For the rasterizer, which may draw disjoint pixels from several threads: it announces a
    // pass that keeps lists once, then appends to and empties the lists of pixels inside the
    // picture without the bookkeeping of addVisibleSurfel and resetPosition.
    void beginListDrawing() { listsInUse = true; }
    void appendVisibleSurfel(int x, int y, SurfelInterface* surfel)
    {
        appendTo(lists[listIndex(x, y)], surfel);
    }
    void emptyList(int x, int y) { empty(lists[listIndex(x, y)]); }
    // The first pixel of the picture, rows top down, bytesPerLine() apart; the image is not
    // shared afterwards, so that threads may write disjoint pixels.
    QRgb* getImagePixels() { return reinterpret_cast<QRgb*>(image.bits()); }
    int getImageStride() const { return static_cast<int>(image.bytesPerLine() / sizeof(QRgb)); }

private:
    // A pixel's array outlives the frame that made it: a picking frame lists surfels in most
    // pixels, and allocating and freeing their arrays anew each frame would cost more than
    // drawing it. A pixel without an array in this frame is one whose array is not in use.
    // The array's header lies in the pixel, so reading a list waits for memory once.
    struct PixelList
    {
        unsigned int count = 0;
        bool inUse = false;
        QVector<SurfelInterface*> surfels;
    };
    static void empty(PixelList& list)
    {
        list.count = 0;
        list.inUse = false;
    }

    bool isInside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < size.width() && y < size.height();
    }
    int listIndex(int x, int y) const { return x + y * size.width(); }
    // Image rows run top down, splat-buffer rows bottom up.
    SplatPixel& splatPixel(int x, int y) const
    {
        return splatPixels[x + (size.height() - 1 - y) * size.width()];
    }
    void allocate(QSize newSize);
    static void appendTo(PixelList& list, SurfelInterface* surfel);
    void appendSplatInfo(SurfelInterface* surfel, MyGeomkit::textureCoordinate centre,
                         const MyGeomkit::splat& splat);
    void emptyLists();

    int attributes = 0;
    bool valid = false;
    QSize size;
    std::vector<PixelList> lists;
    bool listsInUse = false;
    std::vector<Object*> objects; // per pixel, as the lists
    QImage image;
    SplatPixel* splatPixels = nullptr;
    int nofSplatInfoEntries = 0;
    QVector<SurfelInterface*> splatSurfels;
    QVector<MyGeomkit::textureCoordinate> splatCentres;
    QVector<MyGeomkit::splat> splats;
    // Where setSplatInfoAt writes, taken by reserveSplatInfo.
    SurfelInterface** splatSurfelData = nullptr;
    MyGeomkit::textureCoordinate* splatCentreData = nullptr;
    MyGeomkit::splat* splatData = nullptr;
};
