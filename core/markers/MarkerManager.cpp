/*
 * Owns the fitting constraints' markers in two lists, one for the bitmap widget and one for the
 * render widget, and keeps the drawn picture in step with them. Markers handed to the add methods
 * belong to the manager from then on and are deleted on removal or with it. Drawing is a toggle,
 * so erasing has to happen before a marker changes or dies. Changes to a list are announced by
 * signals, and the manager in turn reacts to a new main renderer, a change of active object,
 * replaced surfels and emptied overlays.
 */
#include "MarkerManager.h"

#include "MarkerLog.h"
#include "MarkerUtils.h"
#include "WidgetOverlay.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"

MarkerManager* MarkerManager::instance = nullptr;

MarkerManager* MarkerManager::getInstance()
{
    if (instance == nullptr)
    {
        instance = new MarkerManager();
    }
    return instance;
}

void MarkerManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

MarkerManager::MarkerManager()
{
    // The present main renderer is not looked up here; widget3D is set by initialize(),
    // setWidget3D() or the next mainRendererChanged.
    connect(RendererManager::getInstance(), &RendererManager::mainRendererChanged, this,
            &MarkerManager::handleMainRendererChanged);
    connect(Scene::getInstance(), &Scene::activeObjectAboutToChange, this,
            &MarkerManager::handleActiveObjectAboutToChange);
    // A change of the surfel class replaces every surfel; the markers follow their surfels.
    SurfelCollection::setSurfelReplacedCallback(&MarkerManager::handleSurfelReplaced);
}

MarkerManager::~MarkerManager()
{
    // The callback is static and outlives the object, so it is taken back before the markers go.
    SurfelCollection::setSurfelReplacedCallback(nullptr);
    qDeleteAll(constraints2D);
    qDeleteAll(constraints3D);
}

void MarkerManager::handleSurfelReplaced(SurfelInterface* oldSurfel, SurfelInterface* newSurfel)
{
    // The instance is still null while the constructor runs, and null again after
    // destroyInstance().
    if (instance == nullptr)
    {
        return;
    }
    for (Marker3D* marker : std::as_const(instance->constraints3D))
    {
        // The search goes on after a match, as several markers may hold the same surfel.
        if (marker->getSurfel() == oldSurfel)
        {
            marker->setSurfel(newSurfel);
        }
    }
}

void MarkerManager::initialize(QWidget* widget2D, QWidget* widget3D)
{
    setWidget2D(widget2D);
    setWidget3D(widget3D);
}

void MarkerManager::setWidget2D(QWidget* widget)
{
    widget2D = widget;
    watchOverlay(widget);
}

void MarkerManager::setWidget3D(QWidget* widget)
{
    widget3D = widget;
    watchOverlay(widget);
}

// A widget without an overlay of its own gets one; when it is emptied (the widget was resized)
// the markers on it are drawn again at their new places.
void MarkerManager::watchOverlay(QWidget* widget)
{
    // A widget with its own RenderOverlay is left alone; no redraw is arranged for it here.
    if (widget == nullptr || RenderOverlay::of(widget) != nullptr)
    {
        return;
    }
    // Setting the same widget again must not connect twice: two calls per signal would draw the
    // markers and at once erase them.
    connect(WidgetOverlay::of(widget), &WidgetOverlay::cleared, this,
            &MarkerManager::handleOverlayCleared, Qt::UniqueConnection);
}

void MarkerManager::handleOverlayCleared(QWidget* widget)
{
    if (widget == widget2D)
    {
        // The layer has just been emptied, so toggling each marker once draws it.
        toggleAllFittingConstraint2DVisualization();
    }
    if (widget == widget3D)
    {
        toggleAllFittingConstraint3DVisualization();
    }
}

unsigned int MarkerManager::getMinimumFittingConstraintListCount() const
{
    // The number of places filled in both lists: five 2D and three 3D markers give 3.
    return static_cast<unsigned int>(qMin(constraints2D.size(), constraints3D.size()));
}

namespace
{

// Takes the markers over into the list.
template <typename T> void append(QList<T*>& list, T* const* markers, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
    {
        // Null entries are dropped here, so the loops over the lists can use each marker
        // unchecked.
        if (markers[i] != nullptr)
        {
            list.append(markers[i]);
        }
    }
}

} // namespace

void MarkerManager::addFittingConstraint2D(const Marker2D* marker)
{
    // The const of the parameter is cast away because the list will alter and delete the marker.
    Marker2D* owned = const_cast<Marker2D*>(marker);
    append(constraints2D, &owned, 1);
    // Receivers get the address of the live list, not a copy, so its content changes with later
    // calls.
    emit fittingConstraints2DChanged(&constraints2D);
}

void MarkerManager::addFittingConstraints2D(const QList<Marker2D*>* list)
{
    if (list != nullptr)
    {
        // Only the pointers are copied: the markers change owner, while the passed list object
        // remains the caller's.
        append(constraints2D, list->constData(), list->size());
    }
    emit fittingConstraints2DChanged(&constraints2D);
}

void MarkerManager::addFittingConstraint3D(const Marker3D* marker)
{
    Marker3D* owned = const_cast<Marker3D*>(marker);
    append(constraints3D, &owned, 1);
    emit fittingConstraints3DChanged(&constraints3D);
}

void MarkerManager::addFittingConstraints3D(const QList<Marker3D*>* list)
{
    if (list != nullptr)
    {
        append(constraints3D, list->constData(), list->size());
    }
    emit fittingConstraints3DChanged(&constraints3D);
}

void MarkerManager::removeFittingConstraint2D(Marker2D* marker)
{
    // The pointer is only compared, not followed, so a marker unknown to the list is neither
    // touched nor deleted.
    if (!constraints2D.removeOne(marker))
    {
        qCDebug(markerLog, "MarkerManager: removeFittingConstraint2D: not a marker of the list");
        return;
    }
    // Nothing here erases the marker itself. It leaves the list before it is deleted, so
    // reallocateIDs() does not meet a dead pointer.
    delete marker;
    MarkerUtils::reallocateIDs(&constraints2D, widget2D);
    emit fittingConstraints2DChanged(&constraints2D);
}

void MarkerManager::removeFittingConstraint3D(Marker3D* marker)
{
    if (!constraints3D.removeOne(marker))
    {
        qCDebug(markerLog, "MarkerManager: removeFittingConstraint3D: not a marker of the list");
        return;
    }
    delete marker;
    MarkerUtils::reallocateIDs(&constraints3D, widget3D);
    emit fittingConstraints3DChanged(&constraints3D);
}

namespace
{

// Erases and deletes the selected markers; true when there was one.
template <typename T> bool removeSelected(QList<T*>& list, QWidget* widget)
{
    bool removed = false;
    // Going backwards, a removal shifts only entries already visited. With three markers i takes
    // 2, 1, 0; an empty list skips the loop.
    for (auto i = list.size(); i-- > 0;)
    {
        T* marker = list.at(i);
        if (marker->isSelected())
        {
            // Erased while still marked as selected, because the XOR drawing has to match the one
            // on the screen.
            marker->togglePainting(widget);
            list.removeAt(i);
            delete marker;
            removed = true;
        }
    }
    return removed;
}

} // namespace

void MarkerManager::removeSelectedFittingConstraints2D()
{
    // Without a selected marker the ids stay as they are and no signal is sent.
    if (removeSelected(constraints2D, widget2D))
    {
        MarkerUtils::reallocateIDs(&constraints2D, widget2D);
        emit fittingConstraints2DChanged(&constraints2D);
    }
}

void MarkerManager::removeSelectedFittingConstraints3D()
{
    if (removeSelected(constraints3D, widget3D))
    {
        MarkerUtils::reallocateIDs(&constraints3D, widget3D);
        emit fittingConstraints3DChanged(&constraints3D);
    }
}

void MarkerManager::removeAllFittingConstraints2D()
{
    // This erases the markers that are showing, so it has to run while they still exist; one that
    // was hidden would appear instead.
    toggleAllFittingConstraint2DVisualization();
    qDeleteAll(constraints2D);
    constraints2D.clear();
    emit fittingConstraints2DChanged(&constraints2D);
}

void MarkerManager::removeAllFittingConstraints3D(bool erase)
{
    // Erasing a 3D marker reads its surfel's position, so callers pass false when the surfels may
    // be gone.
    if (erase)
    {
        toggleAllFittingConstraint3DVisualization();
    }
    qDeleteAll(constraints3D);
    constraints3D.clear();
    emit fittingConstraints3DChanged(&constraints3D);
}

Marker3D* MarkerManager::getMarker3D(const SurfelInterface* s) const
{
    for (Marker3D* marker : constraints3D)
    {
        // The first match wins. A null argument finds a marker whose last move hit no surfel, as
        // moveTo() leaves its surfel null.
        if (marker->getSurfel() == s)
        {
            return marker;
        }
    }
    return nullptr;
}

void MarkerManager::toggleAllFittingConstraint2DVisualization()
{
    if (widget2D == nullptr)
    {
        return;
    }
    for (Marker2D* marker : std::as_const(constraints2D))
    {
        marker->togglePainting(widget2D);
    }
}

void MarkerManager::toggleAllFittingConstraint3DVisualization()
{
    if (widget3D == nullptr)
    {
        return;
    }
    for (Marker3D* marker : std::as_const(constraints3D))
    {
        // A dragged marker ignores this call, so it keeps its present state while the others flip.
        marker->togglePainting(widget3D);
    }
}

void MarkerManager::handleMainRendererChanged()
{
    RendererInterface* renderer = RendererManager::getInstance()->getMainRenderer();
    // Without a renderer the widget becomes null and 3D toggling stops, but the markers stay in
    // the list.
    setWidget3D(renderer != nullptr ? renderer->getRendererWidget() : nullptr);
}

void MarkerManager::handleActiveObjectAboutToChange()
{
    // When the active object was removed from the scene, its surfels may be freed already:
    // its markers are dropped without drawing them.
    Scene* scene = Scene::getInstance();
    Object* active = scene->getActiveObject();
    // An index of 0 or more means the object is still in the scene and its surfels can be read for
    // erasing. With no active object the drawing is skipped too.
    removeAllFittingConstraints3D(active != nullptr && scene->getObjectIndex(active) >= 0);
}
