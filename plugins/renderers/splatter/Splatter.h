#pragma once

#include <QPointer>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SplatEngine.h"
#include "SplatSurfelCache.h"
#include "SplatterConfiguration.h"
#include "SplatterWidget.h"
#include "SurfelGPFrameBuffer.h"
#include "plugins/RendererInterface.h"
#include "services/WorkerPool.h"

class Object;
class SurfelCollection;
struct SplatTileFrame;

// The software splatting renderer: draws the scene with the splat rasterizer into its frame
// buffer and shows it in its widget.
class Splatter : public RendererInterface
{
    Q_OBJECT

public:
    Splatter();
    ~Splatter() override;

    void initialize(bool visible, QWidget* parent) override;
    void setVisible(bool visible) override;
    bool isVisible() const override { return !widget.isNull(); }
    bool isInteractive() const override { return true; }
    QWidget* getRendererWidget() const override { return widget; }
    RendererConfigurationInterface* getRendererConfiguration() override { return &configuration; }
    QImage getRenderedImage() override;
    void setSceneView(const float* sceneViewMatrix) override;
    void getSceneView(float* sceneViewMatrix) const override;
    void setViewFrustum(MyGeomkit::viewFrustum frustum) override;
    MyGeomkit::viewFrustum getViewFrustum() override { return viewFrustum; }
    void setViewPortSize(QSize size) override;
    QSize getViewPortSize() override;
    void setShadingEnabled(bool enable) override;
    bool isShadingEnabled() const override { return shadingEnabled; }
    void setLightDirection(Vector3D direction) override;
    Vector3D getLightDirection() override { return lightDirection; }
    void setTwoSidedNormalsEnabled(bool enable) override;
    bool isTwoSidedNormalsEnabled() const override;
    void setShadowsEnabled(bool enable) override;
    bool isShadowsEnabled() const override;
    void toggleSelectionVisualization() override;
    void setSelectionVisualizationEnabled(bool enable) override;
    bool isSelectionVisualizationEnabled() const override { return selectionVisualizationEnabled; }
    void setCutoffRadius(float radius) override;
    float getCutoffRadius() const override;
    void setBlendingThresholds(float low, float high, float depth) override;
    void getBlendingThresholds(float* low, float* high, float* depth) override;
    void renderFrame(int attributes, bool allObjects) override;
    void addToFrame(const QVector<SurfelInterface*>* surfels, int count, int attributes,
                    bool updateWidget) override;
    void subtractFromFrame(const QVector<SurfelInterface*>* surfels, int count, int attributes,
                           bool updateWidget) override;
    FrameBufferInterface* getFrameBuffer() const override { return frameBuffer.get(); }

    // Frames are drawn tile by tile on all threads; drawing them splat by splat on one thread is
    // the reference that the tiled picture matches bit for bit.
    void setTilingEnabled(bool enable) { tilingEnabled = enable; }
    bool isTilingEnabled() const { return tilingEnabled; }
    // Threads of the program's worker pool that draw a frame, at most; the setting of the page.
    int getThreadCount() const { return threadCount; }

public slots:
    void handleObjectModified();
    void handleActiveObjectChanged();
    void handleObjectAdded();
    void handleObjectRemoved();
    void handleObjectMoved();
    void handleWidgetRepainted();
    void handleCutOffRadiusChanged(const float radius);
    void handleTwoSidedNormalsChanged(const bool enable);
    void handleConfigurationApplied();
    void handleThreadCountChanged(const int threads);

private:
    struct EngineDeleter
    {
        void operator()(SplatEngine* engine) const { splatFreeEngine(engine); }
    };

    void createEngine();
    void releaseEngine();
    void releaseWidget();
    void setObjectTransformation(Object* object);
    void repaintWidget();
    void invalidateFrame();
    void drawObjects(int attributes, bool allObjects);
    SplatSurfelCache* cacheOf(SurfelCollection* collection);
    // Whether a collection drawn into the frame changed since, or the objects did.
    bool surfelsChangedSinceFrame();

    SplatterConfiguration configuration;
    std::unique_ptr<SurfelGPFrameBuffer> frameBuffer;
    // A child of the parent widget, which may delete it first.
    QPointer<SplatterWidget> widget;
    QWidget* parentWidget = nullptr;
    std::unique_ptr<SplatEngine, EngineDeleter> engine;
    int lightId = -1;
    float sceneView[16];
    Vector3D lightDirection;
    MyGeomkit::viewFrustum viewFrustum = {30.0f, 1.0f, 3.0f, 100000.0f};
    float blendingThresholds[3] = {0.4f, 2.0f, 8.0f};
    bool shadingEnabled = true;
    bool selectionVisualizationEnabled = true;
    int renderWidth = -1;
    int renderHeight = -1;
    int threadCount = 1;
    bool tilingEnabled = true;
    std::unique_ptr<SplatTileFrame> tileFrame;
    // The surfels of every collection drawn, by collection; dropped with the collection's object.
    std::unordered_map<const SurfelCollection*, SplatSurfelCache> surfelCaches;
    unsigned long long frameCount = 0;
    // The collections of the last frame drawn from scratch, in scene order, with their revisions.
    std::vector<std::pair<const SurfelCollection*, quint64>> frameRevisions;
};
