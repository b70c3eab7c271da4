#include "StrayMarkers.h"

#include <QList>
#include <unordered_set>

#include "UnfolderLog.h"
#include "markers/MarkerDrawing.h"
#include "markers/MarkerManager.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "plugins/RenderOverlay.h"

namespace StrayMarkers
{

int drop(bool redraw)
{
    MarkerManager* markers = MarkerManager::getInstance();
    const QList<Marker3D*> pinned = *markers->getFittingConstraints3D();
    if (pinned.isEmpty())
    {
        return 0;
    }
    Object* active = Scene::getInstance()->getActiveObject();
    SurfelCollection* collection = active != nullptr ? active->getSurfelCollection() : nullptr;
    // Surfels only leave a collection with a change of its revision; markers placed since the
    // last check were placed on surfels of the active object.
    static const SurfelCollection* checkedCollection = nullptr;
    static quint64 checkedRevision = 0;
    if (collection != nullptr && collection == checkedCollection &&
        collection->getRevision() == checkedRevision)
    {
        return 0;
    }
    std::unordered_set<const SurfelInterface*> members;
    if (collection != nullptr)
    {
        members.reserve(collection->getNofSurfels());
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel())
        {
            members.insert(s);
        }
        checkedCollection = collection;
        checkedRevision = collection->getRevision();
    }
    // Removing a marker renumbers and redraws the others, which would draw the strays not yet
    // removed: nothing is drawn until all of them are gone.
    QWidget* widget = markers->getWidget3D();
    markers->setWidget3D(nullptr);
    int dropped = 0;
    for (Marker3D* marker : pinned)
    {
        if (members.count(marker->getSurfel()) == 0)
        {
            markers->removeFittingConstraint3D(marker);
            ++dropped;
        }
    }
    markers->setWidget3D(widget);
    if (dropped > 0)
    {
        qCDebug(unfolderLog, "StrayMarkers: drop: %d 3D markers lost their surfels", dropped);
        if (redraw && widget != nullptr)
        {
            MarkerDrawing::getOverlay(widget)->clearOverlay();
            markers->toggleAllFittingConstraint3DVisualization();
        }
    }
    return dropped;
}

} // namespace StrayMarkers
