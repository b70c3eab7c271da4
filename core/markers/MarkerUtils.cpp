/*
 * Picks markers, finds the surfel under a viewport pixel, and changes the selection or the numbers
 * of markers on a widget. The overloads for the three list types forward to one template per task,
 * because a QList of derived pointers does not convert to a QList of base pointers. Every change
 * of look takes three steps: toggle the painting, change the state, toggle again. The first toggle
 * must still see the state the marker was drawn with.
 */
#include "MarkerUtils.h"

#include "Marker2D.h"
#include "Marker3D.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"

namespace
{

// What marker picking needs of a frame: the picture and, per pixel, its surfel and object.
const int pickingAttributes = FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_SURFEL |
                              FrameBufferInterface::PIXEL_OBJECT;

// The comparison is strict and works on squares: an offset of (3, 3) gives 18 and hits, (3, 4)
// gives 25 and misses.
template <typename T> MarkerInterface* pick(QPoint p, const QList<T*>* list, const QWidget* w)
{
    if (list == nullptr)
    {
        return nullptr;
    }
    // The index is tested before it is lowered, so the body sees size - 1 down to 0 and an empty
    // list is never entered.
    for (auto i = list->size(); i-- > 0;)
    {
        if (MarkerUtils::squaredDistance(p, list->at(i)->getPosition(w)) < 25)
        {
            return list->at(i);
        }
    }
    return nullptr;
}

template <typename T> void setAllSelected(const QList<T*>* list, QWidget* w, bool selected)
{
    if (list == nullptr)
    {
        return;
    }
    for (T* marker : *list)
    {
        // Only markers in the other state are toggled; flipping all of them would deselect those
        // that were already selected.
        if (marker->isSelected() != selected)
        {
            MarkerUtils::toggleSelection(marker, w);
        }
    }
}

template <typename T> void renumber(const QList<T*>* list, QWidget* w)
{
    if (list == nullptr)
    {
        return;
    }
    unsigned int id = 1;
    for (T* marker : *list)
    {
        // Painted with the old number still set, so that this toggle matches the earlier drawing;
        // the number may change only after it.
        marker->togglePainting(w);
        marker->setID(id++);
        marker->togglePainting(w);
    }
}

} // namespace

namespace MarkerUtils
{

// No root is taken, so callers compare with the square of their radius: (2, 1) and (5, 5) give 9 +
// 16 = 25.
int squaredDistance(QPoint a, QPoint b)
{
    const QPoint d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

MarkerInterface* pickMarker(QPoint p, const QList<MarkerInterface*>* list, const QWidget* w)
{
    return pick(p, list, w);
}

MarkerInterface* pickMarker(QPoint p, const QList<Marker2D*>* list, const QWidget* w)
{
    return pick(p, list, w);
}

MarkerInterface* pickMarker(QPoint p, const QList<Marker3D*>* list, const QWidget* w)
{
    return pick(p, list, w);
}

SurfelInterface* getClosestSurfel(QPoint p)
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    FrameBufferInterface* frameBuffer = renderer != nullptr ? renderer->getFrameBuffer() : nullptr;
    Object* active = Scene::getInstance()->getActiveObject();
    // Without a renderer the frame buffer is null as well, so this test also guards the renderer
    // call below.
    if (frameBuffer == nullptr || active == nullptr)
    {
        return nullptr;
    }
    // Drawn again only when the frame is not the picking frame of the current scene.
    renderer->renderFrame(pickingAttributes, true);
    const QSize viewPort = Configuration::getInstance()->getViewPortSize();
    const QSize frame = frameBuffer->getSize();
    // The viewport and the frame can differ in size, and p must lie in both before a pixel is
    // looked up.
    if (p.x() < 0 || p.y() < 0 || p.x() >= viewPort.width() || p.y() >= viewPort.height() ||
        p.x() >= frame.width() || p.y() >= frame.height())
    {
        return nullptr;
    }
    // Another object in front of the active one counts as a miss; the surfel hidden behind it is
    // not searched for.
    if (frameBuffer->getObjectAtPixel(p.x(), p.y()) != active)
    {
        return nullptr;
    }
    return frameBuffer->getSurfel(p.x(), p.y());
}

void selectAll(const QList<MarkerInterface*>* list, QWidget* w)
{
    setAllSelected(list, w, true);
}

void selectAll(const QList<Marker2D*>* list, QWidget* w)
{
    setAllSelected(list, w, true);
}

void selectAll(const QList<Marker3D*>* list, QWidget* w)
{
    setAllSelected(list, w, true);
}

void deselectAll(const QList<MarkerInterface*>* list, QWidget* w)
{
    setAllSelected(list, w, false);
}

void deselectAll(const QList<Marker2D*>* list, QWidget* w)
{
    setAllSelected(list, w, false);
}

void deselectAll(const QList<Marker3D*>* list, QWidget* w)
{
    setAllSelected(list, w, false);
}

void reallocateIDs(const QList<MarkerInterface*>* list, QWidget* w)
{
    renumber(list, w);
}

void reallocateIDs(const QList<Marker2D*>* list, QWidget* w)
{
    renumber(list, w);
}

void reallocateIDs(const QList<Marker3D*>* list, QWidget* w)
{
    renumber(list, w);
}

void toggleSelection(MarkerInterface* m, QWidget* w)
{
    if (m == nullptr)
    {
        return;
    }
    m->togglePainting(w);
    m->setSelected(!m->isSelected());
    m->togglePainting(w);
}

} // namespace MarkerUtils
