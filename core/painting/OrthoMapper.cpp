/*
 * Places a rectangular brush tool on the surface seen in the main view and renders the patch
 * beneath it through a second, narrow camera, so that the patch can be read back one brush pixel
 * at a time. drawCursor() picks the surface point and stores the tool frame, renderPatch() turns
 * that frame into the auxiliary camera and a matching transformer, and the surface queries convert
 * pixels of the last patch into object coordinates. The calls therefore have to come in that
 * order. The tool's shape and frame are in main camera units, and reset() drops the frame.
 */
#include "OrthoMapper.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "ImageViewer.h"
#include "MatrixFunctions.h"
#include "PaintingLog.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "resources/ChannelComponent.h"
#include "services/Configuration.h"
#include "services/Transformer.h"
#include "services/ViewFraming.h"
#include "tools/MouseButtonState.h"

namespace
{

// A surfel kernel reaches a little wider than usual, so that the patch is closed.
const float patchCutoffRadius = 1.4f;

// Normalizes in place and returns the former length. A zero vector stays zero instead of turning
// into NaN, so renderPatch() can pass a collapsed tool axis on to the matrix inversion, which then
// fails.
float normalizeAndMeasure(Vector3D& v)
{
    const float length = v.getLength();
    if (length != 0.0f)
    {
        v = v / length;
    }
    return length;
}

void objectMatrix(float* matrix)
{
    MtrUnity4x4f(matrix);
    if (Object* object = Scene::getInstance()->getActiveObject())
    {
        object->getTransformationMatrix(matrix);
    }
}

} // namespace

// bufferSize has to be set before auxiliaryRenderer() and update() run, as both work from it. The
// 0.0436332 radians are 2.5 degrees, half of fieldOfView, so the two constants have to change
// together.
OrthoMapper::OrthoMapper(QSize bufferSize, _cursorShape shape)
    : cursorShape(shape), bufferSize(bufferSize), tanHalfFieldOfView(std::tan(0.043633230961859226))
{
    sceneTransformer = Transformer::getSceneTransformer();
    Configuration::getInstance()->setAuxiliaryShadingEnabled(false);
    auxiliaryRenderer();
    reset();
    update();
    cursorPolygon = QPolygon(11);
    fixedToolNormal = Vector3D(0.0f, 0.0f, 1.0f);
    rgbViewer = std::make_unique<ImageViewer>(nullptr, "RGB Viewer");
    zViewer = std::make_unique<ImageViewer>(nullptr, "Z Viewer");
}

OrthoMapper::~OrthoMapper() = default;

RendererInterface* OrthoMapper::auxiliaryRenderer()
{
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* renderer = manager->getAuxiliaryRenderer();
    // The generation tells a replaced renderer from the one already set up. The flag covers the
    // first use, when the initial generation of 0 could match. While there is no renderer both
    // stay as they are, and the setup happens on a later call.
    if (renderer != nullptr &&
        (!auxiliarySetUp || auxiliaryGeneration != manager->getRendererGeneration()))
    {
        renderer->setViewPortSize(bufferSize);
        renderer->setCutoffRadius(patchCutoffRadius);
        renderer->setBlendingThresholds(5.0f, 5.0f, 12.0f);
        renderer->setSelectionVisualizationEnabled(false);
        auxiliaryGeneration = manager->getRendererGeneration();
        auxiliarySetUp = true;
    }
    return renderer;
}

FrameBufferInterface* OrthoMapper::getFrameBuffer()
{
    RendererInterface* renderer = auxiliaryRenderer();
    return renderer != nullptr ? renderer->getFrameBuffer() : nullptr;
}

FrameBufferInterface* OrthoMapper::mainFrameBuffer() const
{
    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    return main != nullptr ? main->getFrameBuffer() : nullptr;
}

// Without a valid frame renderPatch() fails until drawCursor() has built a new one, and the next
// drawCursor() on the active object is ready whatever its spacing. Nothing is repainted here.
void OrthoMapper::reset()
{
    referenceValid = false;
    cursorDrawn = false;
    frameValid = false;
}

void OrthoMapper::update()
{
    // The tool starts at a share of the scene's size, as the camera sees it, whatever the
    // scan's units: a tenth of its radius across the buffer's longer side.
    const float half = defaultShareOfRadius * ViewFraming::getSceneRadius();
    // The 1 keeps the division defined for an empty buffer. With a buffer of 64 by 32 and a scene
    // radius of 10, half is 1, so the half width is 1, the half height and the depth are 0.5 and
    // the smallest half size is 0.001.
    const float side = static_cast<float>(std::max({bufferSize.width(), bufferSize.height(), 1}));
    halfWidth = half * static_cast<float>(std::max(bufferSize.width(), 0)) / side;
    halfHeight = half * static_cast<float>(std::max(bufferSize.height(), 0)) / side;
    depth = std::min(halfWidth, halfHeight);
    angle = 0.0f;
    smallestHalfSize = half * smallestShareOfDefault;
}

void OrthoMapper::handleBufferSizeChanged(QSize size, bool redraw)
{
    bufferSize = size;
    if (RendererInterface* renderer = auxiliaryRenderer())
    {
        renderer->setViewPortSize(size);
    }
    if (patchTransformer)
    {
        patchTransformer->setViewPortSize(size);
    }
    if (redraw)
    {
        renderCursor();
        update();
        renderCursor();
    }
}

void OrthoMapper::setToolShape(float newHalfWidth, float newHalfHeight, float newDepth)
{
    halfWidth = newHalfWidth;
    halfHeight = newHalfHeight;
    depth = newDepth;
}

// Keeps the shape from the start of a drag. adjustCursorShape() scales these values by the total
// mouse travel, so a drag reported at 30 and then at 60 pixels ends at twice the size, without
// multiplying the two steps.
void OrthoMapper::initAdjustCursorShape()
{
    savedHalfWidth = halfWidth;
    savedHalfHeight = halfHeight;
    savedDepth = depth;
    savedAngle = angle;
}

bool OrthoMapper::adjustCursorShapeForDrag(int buttonState, int delta)
{
    using namespace MouseButtonState;
    const struct
    {
        int state;
        _cursor kind;
    } drags[] = {{MIDDLE, SIZE},
                 {MIDDLE | SHIFT, WIDTH},
                 {MIDDLE | CONTROL, HEIGHT},
                 {MIDDLE | ALT, DEPTH},
                 {RIGHT, ANGLE}};
    for (const auto& drag : drags)
    {
        if (drag.state == buttonState)
        {
            adjustCursorShape(drag.kind, delta);
            return true;
        }
    }
    return false;
}

// Travel adds up while factors multiply: 60 pixels give 2, 30 give about 1.41 and -60 give 0.5.
// The factor is never negative, so it cannot flip the sign of the depth.
float OrthoMapper::scaleForDrag(int delta)
{
    return std::exp2(static_cast<float>(delta) / pixelsPerDoubling);
}

void OrthoMapper::adjustCursorShape(_cursor kind, int delta)
{
    // Every pixel of a drag scales by the same factor, both ways, so that any size from a few
    // surfels to the whole view is a drag or two away at any scale; nothing goes below the
    // smallest size, and the depth keeps its side.
    const float k = scaleForDrag(delta);
    // Limits the magnitude and then puts the sign back: with a smallest size of 0.001, a depth of
    // -0.0002 becomes -0.001.
    const auto atLeastSmallest = [this](float size)
    { return std::copysign(std::max(std::fabs(size), smallestHalfSize), size); };
    switch (kind)
    {
    case SIZE:
        // The three sizes change together or not at all. Clamping them one by one would distort
        // the proportions, so the tool keeps the last shape in which all of them were large
        // enough.
        if (smallestHalfSize <= savedHalfWidth * k && smallestHalfSize <= savedHalfHeight * k &&
            smallestHalfSize <= std::fabs(savedDepth * k))
        {
            halfWidth = savedHalfWidth * k;
            halfHeight = savedHalfHeight * k;
            depth = savedDepth * k;
        }
        break;
    case WIDTH:
        halfWidth = atLeastSmallest(savedHalfWidth * k);
        break;
    case HEIGHT:
        halfHeight = atLeastSmallest(savedHalfHeight * k);
        break;
    case DEPTH:
        depth = atLeastSmallest(savedDepth * k);
        break;
    case ANGLE:
        angle = 0.01f * static_cast<float>(delta) + savedAngle;
        break;
    }
}

void OrthoMapper::invertDepth()
{
    depth = -depth;
}

// Switching the reference on without a copy at hand clears the state, so that the next depthAt()
// or normalAt() takes one. A copy that is already there is not dropped.
void OrthoMapper::setTouchingPointAlignment(bool reference)
{
    touchingPointReference = reference;
    if (reference && referenceDepth.isEmpty())
    {
        reset();
    }
}

// Copies depths and normals of the whole main frame buffer, so that the tool keeps resting on the
// surface as it was at this moment, not on what painting has changed since.
void OrthoMapper::takeReferenceCopy()
{
    FrameBufferInterface* mainBuffer = mainFrameBuffer();
    if (!touchingPointReference || mainBuffer == nullptr)
    {
        referenceDepth.clear();
        referenceNormals.clear();
        referenceValid = false;
        return;
    }
    const QSize size = mainBuffer->getSize();
    if (size != referenceSize)
    {
        referenceDepth.clear();
        referenceNormals.clear();
        referenceSize = size;
    }
    const int n = std::max(0, size.width()) * std::max(0, size.height());
    referenceDepth.resize(n);
    referenceNormals.resize(n);
    for (int y = 0; y < size.height(); ++y)
    {
        for (int x = 0; x < size.width(); ++x)
        {
            const int i = x + y * size.width();
            // Uncovered pixels have no depth or normal; the cursor never reads them.
            if (mainBuffer->isPixelCovered(x, y))
            {
                referenceDepth[i] = mainBuffer->getDepth(x, y);
                referenceNormals[i] = mainBuffer->getNormal(x, y);
            }
        }
    }
    referenceValid = true;
}

// Reads the live buffer or the reference copy, which is taken on first need and again when the
// buffer size changes. The main frame buffer must exist, which holds for the calls from
// drawCursor() and computeToolFrame(), made for a covered pixel.
float OrthoMapper::depthAt(int x, int y)
{
    if (!touchingPointReference)
    {
        return mainFrameBuffer()->getDepth(x, y);
    }
    if (!referenceValid || mainFrameBuffer()->getSize() != referenceSize)
    {
        takeReferenceCopy();
    }
    return referenceDepth[x + y * referenceSize.width()];
}

Vector3D OrthoMapper::normalAt(int x, int y)
{
    if (!touchingPointReference)
    {
        return mainFrameBuffer()->getNormal(x, y);
    }
    if (!referenceValid || mainFrameBuffer()->getSize() != referenceSize)
    {
        takeReferenceCopy();
    }
    return referenceNormals[x + y * referenceSize.width()];
}

// The columns of toolMatrix are the half width axis, the half height axis and the unit normal, so
// local x and y from -1 to 1 span the rectangle, while local z is a distance. For a normal of (0,
// 0, 1), angle 0 and half sizes 2 and 1, the corner (1, 1, 0) lies at (2, 1, 0) from the origin.
void OrthoMapper::computeToolFrame()
{
    const int cx = static_cast<int>(cursorPosition.x);
    const int cy = static_cast<int>(cursorPosition.y);
    const Vector3D n = toolOrientationNormal ? normalAt(cx, cy) : fixedToolNormal;
    toolOrigin = sceneTransformer->viewPortToCamera(cursorPosition, depthAt(cx, cy));

    // Projects the camera's x axis into the tangent plane, which needs a normal of unit length.
    // For a normal along x nothing is left, both side axes become zero and renderPatch() returns
    // false.
    Vector3D u = Vector3D(1.0f, 0.0f, 0.0f) - n * n.x;
    normalizeAndMeasure(u);
    const Vector3D v = Vector3D::crossProduct(n, u);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const Vector3D columns[3] = {(u * c + v * s) * (halfWidth / stepSize),
                                 (v * c - u * s) * (halfHeight / stepSize), n * (1.0f / stepSize)};
    for (int column = 0; column < 3; ++column)
    {
        toolMatrix.at(0, column) = columns[column].x;
        toolMatrix.at(1, column) = columns[column].y;
        toolMatrix.at(2, column) = columns[column].z;
    }
    frameValid = true;
}

Vector3D OrthoMapper::toolPoint(const Vector3D& local) const
{
    return toolOrigin + toolMatrix.transformPoint(local);
}

QWidget* OrthoMapper::mainWidget() const
{
    RendererInterface* main = RendererManager::getInstance()->getMainRenderer();
    return main != nullptr ? main->getRendererWidget() : nullptr;
}

bool OrthoMapper::drawCursor(Vector2D position, float spacing)
{
    // The old outline has to go before the polygon, the pen and the state change, because XOR
    // erases only what is drawn again exactly alike, and in state 0 renderCursor() draws nothing.
    if (cursorDrawn)
    {
        renderCursor();
    }
    cursorState = 0;
    cursorPosition = position;
    const int cx = static_cast<int>(position.x);
    const int cy = static_cast<int>(position.y);
    // Positions left of or above the picture truncate towards it; they are not on it.
    const bool onPicture = position.x >= 0.0f && position.y >= 0.0f;
    FrameBufferInterface* mainBuffer = mainFrameBuffer();
    if (mainBuffer != nullptr && onPicture && mainBuffer->isPixelCovered(cx, cy))
    {
        if (mainBuffer->getObjectAtPixel(cx, cy) != Scene::getInstance()->getActiveObject())
        {
            cursorState = 1;
        }
        else if (spacing != 0.0f && frameValid)
        {
            const Vector3D q = sceneTransformer->viewPortToCamera(position, depthAt(cx, cy));
            const float du = std::fabs(Vector3D::dotProduct(q - patchOrigin, patchAxisU));
            const float dv = std::fabs(Vector3D::dotProduct(q - patchOrigin, patchAxisV));
            // The patch lengths are half sizes, so the factor 2 makes them the full width and
            // height. With a spacing of 0.25 and a half width of 4, a move of more than 2 units
            // along the width is enough, whatever happens along the height.
            const bool movedAway =
                du > 2.0f * spacing * patchLengthU || dv > 2.0f * spacing * patchLengthV;
            cursorState = movedAway ? 2 : 1;
        }
        else
        {
            cursorState = 2;
        }
    }
    if (cursorState != 0)
    {
        computeToolFrame();
        // Four corners, the tip and the centre, then two points 10 percent outside the -u edge for
        // the pyramid's bar. The indices are the polygon slots that renderCursor() reads, so the
        // two have to change together.
        const Vector3D points[8] = {{-1.0f, -1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f},
                                    {1.0f, -1.0f, 0.0f},  {0.0f, 0.0f, depth}, {0.0f, 0.0f, 0.0f},
                                    {-1.1f, -1.0f, 0.0f}, {-1.1f, 1.0f, 0.0f}};
        const int indices[8] = {0, 1, 2, 3, 4, 5, 8, 9};
        for (int i = 0; i < 8; ++i)
        {
            const Vector2D p = sceneTransformer->cameraToViewPort(toolPoint(points[i]));
            cursorPolygon.setPoint(indices[i], static_cast<int>(std::lround(p.x)),
                                   static_cast<int>(std::lround(p.y)));
        }
        pen = QPen(Qt::white, 1, cursorState == 2 ? Qt::SolidLine : Qt::DotLine);
        renderCursor();
    }
    return cursorState == 2;
}

void OrthoMapper::renderCursor()
{
    if (cursorState == 0)
    {
        return;
    }
    // Drawn or not, the outline flips: it is XOR.
    cursorDrawn = !cursorDrawn;
    RenderOverlay* overlay = RenderOverlay::of(mainWidget());
    if (overlay == nullptr)
    {
        return;
    }
    const QPolygon& p = cursorPolygon;
    const _cursorShape shape = cursorShape;
    overlay->drawXor(
        [&p, shape, this](QPainter* painter)
        {
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawPolygon(p.constData(), 4);
            if (shape == LINE)
            {
                painter->drawLine(p.point(5), p.point(4));
            }
            else
            {
                for (int corner = 0; corner < 4; ++corner)
                {
                    painter->drawLine(p.point(corner), p.point(4));
                }
                painter->drawLine(p.point(9), p.point(8));
            }
        });
}

// Aims the auxiliary camera and patchTransformer at the tool but draws nothing; the callers render
// afterwards, each with the channels it needs.
bool OrthoMapper::renderPatch()
{
    RendererInterface* renderer = auxiliaryRenderer();
    if (renderer == nullptr || !frameValid)
    {
        return false;
    }
    patchOrigin = toolPoint(Vector3D(0.0f, 0.0f, 0.0f));
    const Vector3D a = toolPoint(Vector3D(1.0f, 0.0f, 0.0f));
    const Vector3D b = toolPoint(Vector3D(0.0f, 1.0f, 0.0f));

    const Vector3D s0 = sceneTransformer->cameraToScene(patchOrigin);
    Vector3D su = sceneTransformer->cameraToScene(a) - s0;
    Vector3D sv = sceneTransformer->cameraToScene(b) - s0;
    Vector3D sw = sceneTransformer->cameraToScene(toolPoint(Vector3D(0.0f, 0.0f, 1.0f))) - s0;
    normalizeAndMeasure(sw);

    // These stay in main camera coordinates, in which drawCursor() later measures how far the
    // cursor has moved from this patch.
    patchAxisU = a - patchOrigin;
    patchLengthU = normalizeAndMeasure(patchAxisU);
    patchAxisV = b - patchOrigin;
    patchLengthV = normalizeAndMeasure(patchAxisV);

    const float m = normalizeAndMeasure(su);
    const float n = normalizeAndMeasure(sv);

    // Three unit axes and the tool's origin in the scene. Because the axes carry no size, the
    // inverse takes scene points into tool coordinates without scaling, and patch depths remain
    // scene units.
    const float t[16] = {su.x, su.y, su.z, 0.0f, sv.x, sv.y, sv.z, 0.0f,
                         sw.x, sw.y, sw.z, 0.0f, s0.x, s0.y, s0.z, 1.0f};
    float inverse[16];
    if (!MtrInverse4x4f(t, inverse))
    {
        qCDebug(paintingLog, "OrthoMapper: renderPatch: degenerate tool frame");
        return false;
    }
    // Puts the camera where the half height n fills half the field of view, so that d * tan(2.5
    // degrees) = n. For n = 1, d is about 22.9 and the clipping planes lie at about 20.9 and 24.9:
    // surface more than two half heights in front of the tool or behind it is left out.
    const float d = n / tanHalfFieldOfView;
    float translation[16];
    MtrUnity4x4f(translation);
    translation[14] = -d;
    float view[16];
    MtrMult4x4f(translation, inverse, view);
    renderer->setSceneView(view);
    const MyGeomkit::viewFrustum frustum = {fieldOfView, m / n, d - 2.0f * n, d + 2.0f * n};
    renderer->setViewFrustum(frustum);

    float object[16];
    objectMatrix(object);
    // The transformer repeats the renderer's camera; if the two differed, pixels would convert to
    // wrong object positions. A null pointer tells objectUnitsPerPatchUnit() and
    // setDistancesToToolPlane() that there has been no patch yet.
    if (!patchTransformer)
    {
        patchTransformer = std::make_unique<Transformer>(bufferSize, frustum, view, object);
    }
    else
    {
        patchTransformer->setViewPortSize(bufferSize);
        patchTransformer->setViewFrustum(frustum);
        patchTransformer->setSceneTransformationMatrix(view);
        patchTransformer->setObjectTransformationMatrix(object);
    }
    return true;
}

bool OrthoMapper::reconstructSurfaceFunction(bool& allCovered)
{
    allCovered = false;
    if (!renderPatch())
    {
        return false;
    }
    RendererInterface* renderer = auxiliaryRenderer();
    renderer->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_SURFEL |
                              FrameBufferInterface::SPLAT_INFO,
                          false);
    if (visualizePatch)
    {
        showPatch();
    }
    allCovered = renderer->getFrameBuffer()->allPixelsCovered();
    return true;
}

void OrthoMapper::showPatch()
{
    FrameBufferInterface* patch = getFrameBuffer();
    rgbViewer->setPixmap(QPixmap::fromImage(*patch->getImage()));
    // The z image is taken over and freed on return, while the colour image is only borrowed from
    // the frame buffer.
    std::unique_ptr<QImage> zImage(patch->getZImage());
    zViewer->setPixmap(QPixmap::fromImage(*zImage));
    rgbViewer->show();
    zViewer->show();
}

// On failure the list keeps its old contents and just the count becomes 0, so a caller has to go
// by the count.
void OrthoMapper::computeAllVisibleSurfels(QVector<SurfelInterface*>& surfels, int& count)
{
    // A degenerate frame would leave the auxiliary camera where the last patch was: it must
    // not hand out the surfels seen there.
    count = 0;
    if (!renderPatch())
    {
        return;
    }
    RendererInterface* renderer = auxiliaryRenderer();
    renderer->renderFrame(FrameBufferInterface::SPLAT_INFO, false);
    surfels = renderer->getFrameBuffer()->getSurfelsInViewFrustum();
    count = renderer->getFrameBuffer()->getNofSplatInfoEntries();
}

Vector3D OrthoMapper::getSurfacePosition(int x, int y)
{
    return getFilteredSurfacePosition(x, y, getFrameBuffer()->getDepth(x, y));
}

// Half a pixel is added to reach the pixel's centre, so pixel (3, 0) is converted at (3.5, 0.5).
// The depth is the caller's and may differ from the rendered one. patchTransformer is used
// unchecked, so a patch must have been set up before.
Vector3D OrthoMapper::getFilteredSurfacePosition(int x, int y, float z)
{
    return patchTransformer->viewPortToObject(Vector2D(x + 0.5f, y + 0.5f), z);
}

Vector3D OrthoMapper::getSurfaceNormal(int x, int y)
{
    Vector3D normal = patchTransformer->cameraToObjectVector(getFrameBuffer()->getNormal(x, y));
    normalizeAndMeasure(normal);
    return normal;
}

QRgb OrthoMapper::getSurfaceDiffuseColor(int x, int y)
{
    return getFrameBuffer()->getColor(x, y);
}

// The position, normal and colour come from the rendered surface at this pixel, the rest from the
// surfel drawn there. Several pixels covered by one splat thus give surfels at different places
// instead of copies stacked at its centre.
SurfelInterface* OrthoMapper::insertNewSurfel(SurfelCollection* collection, int x, int y)
{
    const SurfelInterface* source = getFrameBuffer()->getSurfel(x, y);
    if (source == nullptr)
    {
        return nullptr;
    }
    SurfelInterface* surfel = collection->addSurfel(source, false);
    Scene* scene = Scene::getInstance();
    scene->setSurfelPosition(surfel, getSurfacePosition(x, y), false);
    scene->setSurfelNormal(surfel, getSurfaceNormal(x, y), false);
    scene->setSurfelDiffuseColor(surfel, getSurfaceDiffuseColor(x, y), false);
    return surfel;
}

Vector3D OrthoMapper::setDistancesToToolPlane(ChannelComponent* component)
{
    FrameBufferInterface* patch = getFrameBuffer();
    if (component == nullptr || patch == nullptr || !patchTransformer)
    {
        return Vector3D();
    }
    const float base = depth > 0.0f ? patch->getMaxZValue() : patch->getMinZValue();
    const float toObject = objectUnitsPerPatchUnit();
    // A component built at another size is filled only where both grids overlap.
    const int width = std::min(component->getWidth(), bufferSize.width());
    const int height = std::min(component->getHeight(), bufferSize.height());
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            component->setValue(x, y, (patch->getDepth(x, y) + base) * toObject);
        }
    }
    // A unit direction, so that the distances above, in object units, move surfels as far.
    return patchTransformer->cameraToObjectVector(Vector3D(0.0f, 0.0f, 1.0f)).normalized();
}

namespace
{

// The length in the target coordinates of one unit along x, for an affine conversion.
template <typename Convert> float unitLength(Convert convert)
{
    // Subtracting the converted origin removes the translation. One axis stands for the others,
    // which is exact for uniform scaling: a conversion that doubles and shifts gives 2.
    const float length =
        (convert(Vector3D(1.0f, 0.0f, 0.0f)) - convert(Vector3D(0.0f, 0.0f, 0.0f))).getLength();
    return std::isfinite(length) && length > 0.0f ? length : 1.0f;
}

} // namespace

float OrthoMapper::objectUnitsPerPatchUnit() const
{
    if (!patchTransformer)
    {
        return 1.0f;
    }
    return unitLength([this](const Vector3D& p) { return patchTransformer->cameraToObject(p); });
}

float OrthoMapper::objectUnitsPerCameraUnit() const
{
    // The patch view is rigid in scene space: a patch unit is a scene unit.
    return unitLength([this](const Vector3D& p) { return sceneTransformer->cameraToScene(p); }) *
           objectUnitsPerPatchUnit();
}

// Reads the live main frame buffer at the last drawCursor() position, which therefore has to be on
// the surface. Neither the reference copy nor the fixed tool normal plays a part.
Vector3D OrthoMapper::getToolNormalInObjectSpace()
{
    const int cx = static_cast<int>(cursorPosition.x);
    const int cy = static_cast<int>(cursorPosition.y);
    FrameBufferInterface* mainBuffer = mainFrameBuffer();
    if (mainBuffer == nullptr)
    {
        return Vector3D();
    }
    Vector3D normal = sceneTransformer->cameraToObjectVector(mainBuffer->getNormal(cx, cy));
    normalizeAndMeasure(normal);
    return normal;
}
