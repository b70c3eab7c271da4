#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QSize>
#include <QVector>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class Object;
class SurfelInterface;

// The picture a renderer produced and what each pixel knows about it; x and y are pixels.
class TESSALYCORE_EXPORT FrameBufferInterface
{
public:
    // Which per-pixel information a frame records.
    enum attribute
    {
        VISIBLE_SURFELS = 1,
        COLOR = 2,
        PIXEL_SURFEL = 4,
        PIXEL_OBJECT = 8,
        SPLAT_INFO = 16
    };

    virtual void setAttributes(int attributes) = 0;
    virtual int getAttributes() const = 0;
    virtual void setValid(bool valid) = 0;
    virtual bool isValid() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual QSize getSize() = 0;
    virtual void setColor(int x, int y, QRgb color) = 0;
    virtual QRgb getColor(int x, int y) const = 0;
    virtual const QImage* getImage() const = 0;
    virtual void clearImage(QRgb color) = 0;
    virtual void addWeight(int x, int y, float weight) = 0;
    virtual void setWeight(int x, int y, float weight) = 0;
    virtual float getWeight(int x, int y) const = 0;
    virtual void addVisibleSurfel(int x, int y, SurfelInterface* surfel) = 0;
    virtual void getVisibleSurfels(int x, int y, const QVector<SurfelInterface*>** surfels,
                                   unsigned int* count) const = 0;
    virtual void setDepth(int x, int y, float depth) = 0;
    virtual float getDepth(int x, int y) const = 0;
    virtual void setNormal(int x, int y, float nx, float ny, float nz) = 0;
    virtual void setNormal(int x, int y, Vector3D normal) = 0;
    virtual Vector3D getNormal(int x, int y) = 0;
    virtual SurfelInterface* getSurfel(int x, int y) = 0;
    virtual void resetPosition(int x, int y) = 0;
    virtual bool isPixelCovered(int x, int y) const = 0;
    virtual Object* getObjectAtPixel(int x, int y) const = 0;
    virtual void setObjectAtPixel(int x, int y, Object* object) = 0;
    virtual bool allPixelsCovered() = 0;
    virtual QImage* getZImage() const = 0;
    // A new list that the caller owns; the surfels stay with their collections.
    virtual QList<SurfelInterface*>* getAllVisibleSurfels() = 0;
    virtual float getMaxZValue() const = 0;
    virtual float getMinZValue() const = 0;
    // A splat drawn whole: (xs, ys) its centre and bounds its rectangle in splat-buffer
    // coordinates (row 0 at the bottom), z its depth and m00, m01, m11 its conic.
    virtual void setSplatInfo(SurfelInterface* surfel, float xs, float ys, float z, float m00,
                              float m01, float m11, const int* bounds) = 0;
    virtual int getNofSplatInfoEntries() const = 0;
    virtual const QVector<SurfelInterface*>& getSurfelsInViewFrustum() const = 0;
    virtual const QVector<MyGeomkit::textureCoordinate>&
    getTextureCoordinatesInViewFrustum() const = 0;
    virtual const QVector<MyGeomkit::splat>& getSplatsInViewFrustum() const = 0;

    virtual ~FrameBufferInterface() = default;
};
