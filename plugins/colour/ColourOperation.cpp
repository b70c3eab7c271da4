/*
 * Runs a recolouring in one pass: execute() collects the target surfels, sends each colour through
 * the subclass's recolour() and stores the result through the scene. The status bar is reset first
 * and brought to 100 at the end, even when there is nothing to recolour.
 */
#include "ColourOperation.h"

#include <QVector>
#include <algorithm>

#include "StatusBar.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

namespace
{

// The active selection, or all of the active object's surfels when it is empty.
QVector<SurfelInterface*> targetSurfels()
{
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    if (tool != nullptr && tool->hasSelection())
    {
        return *tool->getSelection(tool->getActiveSelectionFlag());
    }
    // Stays empty when no object is active; execute() then changes no colour.
    QVector<SurfelInterface*> surfels;
    Object* active = Scene::getInstance()->getActiveObject();
    if (active != nullptr)
    {
        SurfelCollection* collection = active->getSurfelCollection();
        surfels.reserve(static_cast<int>(collection->getNofSurfels()));
        for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
             surfel = collection->getNextSurfel())
        {
            surfels.append(surfel);
        }
    }
    return surfels;
}

} // namespace

bool ColourOperation::isAvailable() const
{
    return Scene::getInstance()->getNofObjects() > 0;
}

void ColourOperation::execute()
{
    StatusBar* status = StatusBar::getInstance();
    status->resetProgress();
    status->showMessage(QString::fromLatin1(getStatusMessage()), 0);
    // A copy: the tool's list goes stale with the announcement.
    const QVector<SurfelInterface*> surfels = targetSurfels();
    const qint64 n = surfels.size();
    if (n > 0)
    {
        Scene* scene = Scene::getInstance();
        // Limits the progress updates to about a hundred: 1000 surfels give a step of 10, and
        // fewer than 100 give 1, which also keeps the modulo below from dividing by zero.
        const qint64 step = std::max<qint64>(1, n / 100);
        // Stops one short of the end, because the last surfel is stored separately with the flag
        // that announces the change.
        for (qint64 i = 0; i + 1 < n; ++i)
        {
            SurfelInterface* surfel = surfels[i];
            scene->setSurfelDiffuseColor(surfel, recolour(surfel->getDiffuseColor()), false);
            if (i % step == 0)
            {
                status->setProgress(static_cast<int>(100 * i / n));
            }
        }
        SurfelInterface* last = surfels[n - 1];
        scene->setSurfelDiffuseColor(last, recolour(last->getDiffuseColor()), true);
    }
    status->setProgress(100, true);
    status->showMessage(QString(), 1);
}
