/*
 * Draws the scene's surfels into a frame buffer owned here, through a splat engine that is rebuilt
 * for each new picture size, and shows the result in an optional widget. A full frame goes from
 * renderFrame to drawObjects, which either collects the objects as passes and draws them by tiles
 * or splats them one after another, and then resolves the picture. Small edits skip that path:
 * surfels are added to or subtracted from the picture that is already there. Scene signals merely
 * mark the frame as out of date, and configuration signals carry settings to the engine.
 * initialize has to come before rendering and before the setters that use the engine or the frame
 * buffer.
 */
#include "Splatter.h"

#include <QDebug>

#include "MatrixFunctions.h"
#include "SplatRasterizer.h"
#include "SplatTiles.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "services/Configuration.h"
#include "services/LogCategories.h"

namespace
{

// A request with exactly these attributes is drawn every time and does not mark the frame valid; a
// frame with other attributes can be reused until something changes.
const int ordinaryFrame = FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT;
const QRgb emptyPicture = 0x55;

} // namespace

Splatter::Splatter() : tileFrame(std::make_unique<SplatTileFrame>())
{
    // The array has no initializer, so it is filled here for readers that come before the first
    // setSceneView.
    MtrUnity4x4f(sceneView);
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::objectModified, this, &Splatter::handleObjectModified);
    connect(scene, &Scene::activeObjectChanged, this, &Splatter::handleActiveObjectChanged);
    connect(scene, &Scene::objectAdded, this, &Splatter::handleObjectAdded);
    connect(scene, &Scene::objectRemoved, this, &Splatter::handleObjectRemoved);
    connect(scene, &Scene::objectMoved, this, &Splatter::handleObjectMoved);
    connect(&configuration, &SplatterConfiguration::cutOffRadiusChanged, this,
            &Splatter::handleCutOffRadiusChanged);
    connect(&configuration, &SplatterConfiguration::twoSidedNormalsChanged, this,
            &Splatter::handleTwoSidedNormalsChanged);
    connect(&configuration, &SplatterConfiguration::configurationApplied, this,
            &Splatter::handleConfigurationApplied);
    connect(&configuration, &SplatterConfiguration::threadCountChanged, this,
            &Splatter::handleThreadCountChanged);
    // The signal connected above reports later changes only, so the starting value is read once.
    threadCount = configuration.getThreadCount();
}

Splatter::~Splatter()
{
    // The widget was given a plain pointer to the frame buffer, and members are destroyed only
    // after this body, so both releases happen while the buffer still exists.
    releaseEngine();
    releaseWidget();
}

// Does nothing without an engine, so it can be called repeatedly. The light is removed first
// because its id means something only to the engine that issued it.
void Splatter::releaseEngine()
{
    if (engine)
    {
        splatRemoveLight(engine.get(), lightId);
        engine.reset();
    }
}

void Splatter::releaseWidget()
{
    // The guarded pointer is null if the parent has already deleted the widget, and deleting null
    // is harmless. It also becomes null after this delete, which makes isVisible report false.
    delete widget.data();
}

void Splatter::initialize(bool visible, QWidget* parent)
{
    // On a repeated call the old engine and widget still refer to the old frame buffer, so they go
    // before it is replaced.
    releaseEngine();
    releaseWidget();
    frameBuffer.reset();
    MtrUnity4x4f(sceneView);
    frameBuffer = std::make_unique<SurfelGPFrameBuffer>(QSize(-1, -1));
    parentWidget = nullptr;
    if (visible)
    {
        parentWidget = parent;
        widget = new SplatterWidget(frameBuffer.get(), parent, "SplatterWidget");
        connect(widget, &SplatterWidget::widgetRepainted, this, &Splatter::handleWidgetRepainted);
    }
    renderWidth = -1;
    renderHeight = -1;
    createEngine();
    frameBuffer->setValid(false);
    frameBuffer->clearImage(emptyPicture);
}

// Builds an engine on the current frame buffer and gives it the settings kept outside it, since a
// new engine knows nothing of its predecessor. A setting that must survive a change of picture
// size therefore has to be applied here too.
void Splatter::createEngine()
{
    engine.reset(splatCreateEngine(frameBuffer.get()));
    // The pixels belong to the engine, so the frame buffer has to be pointed at the new ones each
    // time an engine is created.
    frameBuffer->setSplatPixels(splatGetPixels(engine.get()));
    lightId = splatAddLight(engine.get());
    splatSwitchLight(engine.get(), lightId, true);
    const Vector3D direction = Configuration::getInstance()->getLightDirection();
    setLightDirection(direction);
    setTwoSidedNormalsEnabled(configuration.isTwoSidedNormalsEnabled());
    setSelectionVisualizationEnabled(selectionVisualizationEnabled);
    setShadingEnabled(shadingEnabled);
    setCutoffRadius(configuration.getCutoffRadius());
    setBlendingThresholds(blendingThresholds[0], blendingThresholds[1], blendingThresholds[2]);
    splatSetFrustum(engine.get(), viewFrustum.fieldOfView, viewFrustum.aspectRatio,
                    viewFrustum.nearPlane, viewFrustum.farPlane);
}

void Splatter::setVisible(bool visible)
{
    if (visible && !widget && frameBuffer)
    {
        widget = new SplatterWidget(frameBuffer.get(), parentWidget, "SplatterWidget");
    }
    else if (!visible)
    {
        // Only the widget goes; the frame buffer and engine stay, so frames can still be drawn and
        // read without it.
        releaseWidget();
    }
}

QImage Splatter::getRenderedImage()
{
    // The copy is detached from the frame buffer, so later frames do not change the caller's
    // image.
    return frameBuffer->getImage()->copy();
}

void Splatter::setSceneView(const float* sceneViewMatrix)
{
    frameBuffer->setValid(false);
    MtrCopy4x4f(sceneViewMatrix, sceneView);
}

void Splatter::getSceneView(float* sceneViewMatrix) const
{
    MtrCopy4x4f(sceneView, sceneViewMatrix);
}

void Splatter::setViewFrustum(MyGeomkit::viewFrustum frustum)
{
    // Kept as well as passed on, because createEngine hands it to the next engine.
    viewFrustum = frustum;
    splatSetFrustum(engine.get(), frustum.fieldOfView, frustum.aspectRatio, frustum.nearPlane,
                    frustum.farPlane);
    qCDebug(lcRender, "Splatter: setViewFrustum: fov: %f, aspect: %f", frustum.fieldOfView,
            frustum.aspectRatio);
    frameBuffer->setValid(false);
}

void Splatter::setViewPortSize(QSize size)
{
    frameBuffer->setSize(size);
    if (widget)
    {
        widget->resize(size);
    }
    // Read back from the frame buffer, so that the bounds used for clearing and resolving match
    // the size it really has.
    renderWidth = frameBuffer->getSize().width();
    renderHeight = frameBuffer->getSize().height();
    releaseEngine();
    createEngine();
    frameBuffer->setValid(false);
}

QSize Splatter::getViewPortSize()
{
    return widget ? widget->size() : frameBuffer->getSize();
}

void Splatter::setShadingEnabled(bool enable)
{
    shadingEnabled = enable;
    splatSetShadingEnabled(engine.get(), enable);
}

void Splatter::setLightDirection(Vector3D direction)
{
    // A zero vector has no direction to normalize, so it is kept as it is.
    if (direction.getLength() != 0.0f)
    {
        direction.normalize();
    }
    lightDirection = direction;
    // The engine gets x and y with their signs flipped, while getLightDirection returns them
    // unflipped. For example, (3, 4, 0) is stored as (0.6, 0.8, 0) and passed on as (-0.6, -0.8,
    // 0).
    splatSetLightVector(engine.get(), lightId, -direction.x, -direction.y, direction.z);
}

void Splatter::setTwoSidedNormalsEnabled(bool enable)
{
    configuration.setTwoSidedNormalsEnabled(enable);
}

bool Splatter::isTwoSidedNormalsEnabled() const
{
    return configuration.isTwoSidedNormalsEnabled();
}

void Splatter::setShadowsEnabled(bool enable)
{
    configuration.setShadowsEnabled(enable);
}

bool Splatter::isShadowsEnabled() const
{
    return configuration.isShadowsEnabled();
}

void Splatter::toggleSelectionVisualization()
{
    setSelectionVisualizationEnabled(!selectionVisualizationEnabled);
}

void Splatter::setSelectionVisualizationEnabled(bool enable)
{
    selectionVisualizationEnabled = enable;
    splatSetModeBits(engine.get(), SPLAT_SELECTION_TINT, enable);
}

void Splatter::setCutoffRadius(float radius)
{
    // The value reaches the engine through the configuration's signal and
    // handleCutOffRadiusChanged, whereas getCutoffRadius asks the engine itself.
    configuration.setCutoffRadius(radius);
}

float Splatter::getCutoffRadius() const
{
    return splatGetCutoffRadius(engine.get());
}

void Splatter::setBlendingThresholds(float low, float high, float depth)
{
    blendingThresholds[0] = low;
    blendingThresholds[1] = high;
    blendingThresholds[2] = depth;
    splatSetBlendingThresholds(engine.get(), low, high, depth);
}

void Splatter::getBlendingThresholds(float* low, float* high, float* depth)
{
    splatGetBlendingThresholds(engine.get(), low, high, depth);
}

// Combines the scene view with the object's own matrix and makes the result the engine's current
// transformation. It has to run before the object's surfels are set up or splatted. Only three
// rows are passed, and the third is negated: a view that shifts by -10 along z has m[14] = -10,
// which becomes +10, a depth in front of the engine's camera.
void Splatter::setObjectTransformation(Object* object)
{
    float objectMatrix[16];
    object->getTransformationMatrix(objectMatrix);
    float m[16];
    MtrMult4x4f(sceneView, objectMatrix, m);
    // Rows of the column-major product; the engine's camera looks down +z.
    const float rows[12] = {m[0], m[4],  m[8],  m[12], m[1],   m[5],
                            m[9], m[13], -m[2], -m[6], -m[10], -m[14]};
    splatSetObjectTransformation(engine.get(), rows);
}

void Splatter::repaintWidget()
{
    if (widget)
    {
        widget->repaintFrame();
        qCDebug(lcRender, "Splatter: renderCurrentResolution: widget %p REPAINTED",
                static_cast<const void*>(widget.data()));
    }
}

void Splatter::renderFrame(int attributes, bool allObjects)
{
    // The last frame is reused only if it has the same attributes, is still marked valid, and no
    // collection has moved on since. The revision check comes last because it walks the whole
    // scene.
    if (attributes != ordinaryFrame && attributes == frameBuffer->getAttributes() &&
        frameBuffer->isValid() && !surfelsChangedSinceFrame())
    {
        return;
    }
    // Shadows are stored and reported but have no effect yet.
    splatSetModeBits(engine.get(), SPLAT_SHADOW_MARKING, false);
    const QSize size = frameBuffer->getSize();
    splatSetCurrentSize(engine.get(), size.width(), size.height());

    Scene* scene = Scene::getInstance();
    if (scene->getNofObjects() == 0)
    {
        frameBuffer->clearImage(emptyPicture);
        // The objects the pixels showed may be gone.
        frameBuffer->clearObjects(0, 0, renderWidth - 1, renderHeight - 1);
        repaintWidget();
        return;
    }
    drawObjects(attributes, allObjects);
    repaintWidget();
    if (attributes != ordinaryFrame)
    {
        frameBuffer->setValid(true);
    }
}

// Compares the scene with the recorded pairs, position by position. If A at revision 5 and B at 2
// were recorded, then B at 3, a swapped order or an added C is found inside the loop; if B was
// removed, the loop ends with one match against two records and the last line reports it. Recorded
// pointers are compared but never followed, as their collections may be gone.
bool Splatter::surfelsChangedSinceFrame()
{
    // A surfel changed by its own setters announces nothing, but moves its collection's
    // revision on.
    Scene* scene = Scene::getInstance();
    std::size_t drawn = 0;
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        const SurfelCollection* collection = object->getSurfelCollection();
        if (drawn >= frameRevisions.size() || frameRevisions[drawn].first != collection ||
            frameRevisions[drawn].second != collection->getRevision())
        {
            return true;
        }
        ++drawn;
    }
    return drawn != frameRevisions.size();
}

void Splatter::drawObjects(int attributes, bool allObjects)
{
    // A frame drawn from scratch starts with empty visible-surfel lists and splat information,
    // and no pixel keeps the object of an earlier frame.
    frameBuffer->startFrame();
    ++frameCount;
    WorkerPool* pool = WorkerPool::getInstance();
    Scene* scene = Scene::getInstance();
    // A scene with more objects than the tiled frame has passes for is drawn splat by splat
    // instead.
    const bool tiled =
        tilingEnabled && static_cast<int>(scene->getNofObjects()) <= splatLargestTilePasses;
    if (tiled)
    {
        splatTilesBegin(tileFrame.get(), engine.get(), pool, threadCount);
    }
    else
    {
        frameBuffer->clearObjects(0, 0, renderWidth - 1, renderHeight - 1);
        splatBeginFrame(engine.get());
    }
    Object* activeObject = scene->getActiveObject();
    SplatRect rect = {renderWidth - 1, renderHeight - 1, 0, 0};
    frameRevisions.clear();
    // The scene itself keeps the position of this walk, so nothing called in the body may start
    // another one.
    for (Object* object = scene->getFirstObject(); object != nullptr;
         object = scene->getNextObject())
    {
        // Recorded, and its cache marked as used, even if the object is skipped below: a change to
        // it then still outdates the frame, and its cache survives until it is drawn again.
        frameRevisions.emplace_back(object->getSurfelCollection(),
                                    object->getSurfelCollection()->getRevision());
        SplatSurfelCache* cache = cacheOf(object->getSurfelCollection());
        const bool active = object == activeObject;
        if (!allObjects && !active)
        {
            continue;
        }
        // Only the active object may enter the visible-surfel list. The attributes and mode bits
        // must be in place before the set-up below, which reads them for this pass.
        frameBuffer->setAttributes(active ? attributes
                                          : attributes & ~FrameBufferInterface::VISIBLE_SURFELS);
        splatSetModeBits(engine.get(), SPLAT_SELECTION_TINT,
                         active && selectionVisualizationEnabled);
        setObjectTransformation(object);
        if (tiled)
        {
            splatUpdateCache(cache, object->getSurfelCollection(), pool);
            splatTilesSetUp(tileFrame.get(), engine.get(), cache, object, pool);
        }
        else
        {
            splatCollection(engine.get(), object->getSurfelCollection(), object, &rect);
        }
    }
    // The loop leaves the bit as the last drawn object needed it; later additions to the frame
    // rely on the user's setting.
    splatSetModeBits(engine.get(), SPLAT_SELECTION_TINT, selectionVisualizationEnabled);
    if (tiled)
    {
        splatTilesDraw(tileFrame.get(), engine.get(), pool);
    }
    else
    {
        splatResolve(engine.get(), 0, 0, renderWidth - 1, renderHeight - 1);
    }
    // Collections that are no longer in the scene may be gone.
    for (auto entry = surfelCaches.begin(); entry != surfelCaches.end();)
    {
        // A cache not touched in this frame has an older number: in frame 8, entries marked 8 stay
        // and one marked 7 is erased. Erasing returns the next entry, so the walk can go on.
        entry = entry->second.lastUse == frameCount ? std::next(entry) : surfelCaches.erase(entry);
    }
}

SplatSurfelCache* Splatter::cacheOf(SurfelCollection* collection)
{
    SplatSurfelCache* cache = &surfelCaches[collection];
    cache->lastUse = frameCount;
    return cache;
}

// Splats onto the picture as it stands, without starting a new frame, and always as part of the
// active object; without one nothing is drawn.
void Splatter::addToFrame(const QVector<SurfelInterface*>* surfels, int count, int attributes,
                          bool updateWidget)
{
    frameBuffer->setAttributes(attributes);
    Object* activeObject = Scene::getInstance()->getActiveObject();
    if (activeObject == nullptr)
    {
        return;
    }
    setObjectTransformation(activeObject);
    // Starts inside out, so that untouched means empty: at 640 by 480 it is 639, 479, 0, 0, and if
    // no splat widens it the test below fails and nothing is resolved.
    SplatRect rect = {renderWidth - 1, renderHeight - 1, 0, 0};
    splatArray(engine.get(), surfels, count, activeObject, &rect);
    if (rect.x0 <= rect.x1 && rect.y0 <= rect.y1)
    {
        splatResolve(engine.get(), rect.x0, rect.y0, rect.x1, rect.y1);
    }
    if (updateWidget)
    {
        repaintWidget();
    }
}

void Splatter::subtractFromFrame(const QVector<SurfelInterface*>* surfels, int count,
                                 int attributes, bool updateWidget)
{
    // The operation is a state of the engine, so it must be set back afterwards, or later frames
    // would subtract as well. Doing so here also covers the early return in addToFrame.
    splatSetOperation(engine.get(), SPLAT_SUBTRACT);
    addToFrame(surfels, count, attributes, updateWidget);
    splatSetOperation(engine.get(), SPLAT_ADD);
}

void Splatter::handleObjectModified()
{
    invalidateFrame();
}

void Splatter::handleActiveObjectChanged()
{
    invalidateFrame();
}

void Splatter::handleObjectAdded()
{
    invalidateFrame();
}

void Splatter::handleObjectRemoved()
{
    invalidateFrame();
}

void Splatter::handleObjectMoved()
{
    invalidateFrame();
}

void Splatter::invalidateFrame()
{
    // Scene signals may come before initialize().
    if (frameBuffer)
    {
        frameBuffer->setValid(false);
    }
}

void Splatter::handleWidgetRepainted()
{
    emit rendererWidgetRepainted();
}

void Splatter::handleCutOffRadiusChanged(const float radius)
{
    // Settings can change before there is an engine; createEngine reads the configuration when it
    // makes one.
    if (engine)
    {
        splatSetCutoffRadius(engine.get(), radius);
    }
}

void Splatter::handleTwoSidedNormalsChanged(const bool enable)
{
    if (engine)
    {
        splatSetModeBits(engine.get(), SPLAT_TWO_SIDED_NORMALS, enable);
    }
}

void Splatter::handleThreadCountChanged(const int threads)
{
    // Takes effect with the next tiled frame, which is given the count when it begins.
    threadCount = threads;
}

void Splatter::handleConfigurationApplied()
{
    if (widget)
    {
        // An ordinary frame is never taken from the last one, so new settings show at once.
        renderFrame(ordinaryFrame, true);
    }
}
