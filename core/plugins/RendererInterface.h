#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QVector>

#include "MyGeomkit.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class FrameBufferInterface;
class RendererConfigurationInterface;
class SurfelInterface;
class QWidget;

// A renderer plug-in: draws the scene into its frame buffer, and into its widget when visible.
class TESSALYCORE_EXPORT RendererInterface : public QObject
{
    Q_OBJECT

public:
    // Visible: the renderer makes its widget as a child of parent; otherwise it renders off
    // screen.
    virtual void initialize(bool visible, QWidget* parent) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    virtual bool isInteractive() const = 0;
    virtual QWidget* getRendererWidget() const = 0;
    virtual RendererConfigurationInterface* getRendererConfiguration() = 0;
    virtual QImage getRenderedImage() = 0;
    virtual void setSceneView(const float* sceneViewMatrix) = 0;
    virtual void getSceneView(float* sceneViewMatrix) const = 0;
    virtual void setViewFrustum(MyGeomkit::viewFrustum frustum) = 0;
    virtual MyGeomkit::viewFrustum getViewFrustum() = 0;
    virtual void setViewPortSize(QSize size) = 0;
    virtual QSize getViewPortSize() = 0;
    virtual void setShadingEnabled(bool enable) = 0;
    virtual bool isShadingEnabled() const = 0;
    virtual void setLightDirection(Vector3D direction) = 0;
    virtual Vector3D getLightDirection() = 0;
    virtual void setTwoSidedNormalsEnabled(bool enable) = 0;
    virtual bool isTwoSidedNormalsEnabled() const = 0;
    virtual void setShadowsEnabled(bool enable) = 0;
    virtual bool isShadowsEnabled() const = 0;
    virtual void toggleSelectionVisualization() = 0;
    virtual void setSelectionVisualizationEnabled(bool enable) = 0;
    virtual bool isSelectionVisualizationEnabled() const = 0;
    virtual void setCutoffRadius(float radius) = 0;
    virtual float getCutoffRadius() const = 0;
    virtual void setBlendingThresholds(float low, float high, float depth) = 0;
    virtual void getBlendingThresholds(float* low, float* high, float* depth) = 0;
    // allObjects false: only the active object is drawn.
    virtual void renderFrame(int attributes, bool allObjects) = 0;
    // Splats the first count surfels of the active object into the current frame.
    virtual void addToFrame(const QVector<SurfelInterface*>* surfels, int count, int attributes,
                            bool updateWidget) = 0;
    virtual void subtractFromFrame(const QVector<SurfelInterface*>* surfels, int count,
                                   int attributes, bool updateWidget) = 0;
    virtual FrameBufferInterface* getFrameBuffer() const = 0;

signals:
    void rendererWidgetRepainted();
};
