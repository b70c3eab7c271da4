#include "Marker3D.h"

#include <QWidget>

#include "MarkerDrawing.h"
#include "MarkerUtils.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelInterface.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Transformer.h"
#include "services/ViewFraming.h"

namespace
{

// How far surface may lie in front of a marker's surfel before it hides the marker: 5 units at
// the size of the sample scene, following the scene's size like the navigation steps.
const float depthAllowance = 5.0f;

// Whether nothing covers the camera depth z at pixel (x, y) of the main frame by more than the
// allowance.
bool isSeen(int x, int y, float z)
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    FrameBufferInterface* frameBuffer = renderer != nullptr ? renderer->getFrameBuffer() : nullptr;
    if (frameBuffer == nullptr)
    {
        return false;
    }
    const QSize size = frameBuffer->getSize();
    if (x < 0 || y < 0 || x >= size.width() || y >= size.height() ||
        !frameBuffer->isPixelCovered(x, y))
    {
        return false;
    }
    return frameBuffer->getDepth(x, y) < z + depthAllowance * ViewFraming::getNavigationUnit();
}

} // namespace

Marker3D::Marker3D(SurfelInterface* surfel, bool selected, unsigned int id, style s)
    : surfel(surfel), id(id), selected(selected), markerStyle(s)
{
}

bool Marker3D::isClicked(QPoint p, const QWidget*) const
{
    return MarkerUtils::squaredDistance(p, QPoint(x, y)) < 8;
}

QPoint Marker3D::getPosition(const QWidget*) const
{
    return QPoint(x, y);
}

void Marker3D::togglePainting(QWidget* w)
{
    if (!dragged)
    {
        paint(w);
    }
}

void Marker3D::paint(QWidget* w)
{
    Object* active = Scene::getInstance()->getActiveObject();
    if (w == nullptr || surfel == nullptr || active == nullptr)
    {
        return;
    }
    float matrix[16];
    active->getTransformationMatrix(matrix);
    Transformer* transformer = Transformer::getSceneTransformer();
    transformer->setObjectTransformationMatrix(matrix);
    const Vector3D position = surfel->getPosition();
    z = transformer->objectToCamera(position).z;
    if (!(z < 0.0f))
    {
        // Behind the eye: nowhere in the picture.
        return;
    }
    const Vector2D pixel = transformer->objectToViewPort(position);
    x = static_cast<int>(pixel.x + 0.5f);
    y = static_cast<int>(pixel.y + 0.5f);
    if (isSeen(x, y, z))
    {
        MarkerDrawing::draw(w, QPoint(x, y), id, selected, markerStyle);
    }
}

bool Marker3D::moveTo(QPoint p, QWidget* w)
{
    // A dragged marker is moved by its dragger, so the drawing here ignores the dragged state.
    if (drawn)
    {
        paint(w);
        drawn = false;
    }
    x = p.x();
    y = p.y();
    surfel = MarkerUtils::getClosestSurfel(p);
    if (surfel == nullptr)
    {
        return false;
    }
    paint(w);
    drawn = true;
    return true;
}
