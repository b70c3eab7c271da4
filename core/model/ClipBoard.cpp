/*
 * Holds one object outside the scene and fills it from the first selection or from the active
 * object. The scene's side of each cut and paste goes through an EditTransaction, while the held
 * object is changed directly. cut() and copy() share holdSelection(); paste() gives away a copy of
 * the held object, so the same contents can be pasted again.
 */
#include "ClipBoard.h"

#include <QList>
#include <QVector>

#include "EditTransaction.h"
#include "Object.h"
#include "Scene.h"
#include "SurfelCollection.h"
#include "tools/CoreTools.h"
#include "tools/SelectionTool.h"

ClipBoard* ClipBoard::instance = nullptr;

ClipBoard* ClipBoard::getInstance()
{
    if (instance == nullptr)
    {
        instance = new ClipBoard();
    }
    return instance;
}

void ClipBoard::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

ClipBoard::ClipBoard() = default;

ClipBoard::~ClipBoard() = default;

void ClipBoard::clear()
{
    object.reset();
}

bool ClipBoard::holdSelection()
{
    const Object* active = Scene::getInstance()->getActiveObject();
    SelectionTool* tool = CoreTools::getInstance()->getSelectionTool();
    const QVector<SurfelInterface*>* selection =
        tool != nullptr ? tool->getSelection(SurfelInterface::SELECTION_1) : nullptr;
    // Tested before the held object is replaced, so a cut or copy that cannot run leaves the
    // earlier contents in place.
    if (active == nullptr || selection == nullptr)
    {
        return false;
    }
    object = std::make_unique<Object>(QStringLiteral("NewObject"));
    // Of the class the surfels came from, so that they keep every value they have.
    object->getSurfelCollection()->setPropertyDescriptor(
        active->getSurfelCollection()->getPropertyDescriptor());
    object->setSurfelCollection(selection, false);
    return true;
}

void ClipBoard::cut()
{
    // The copies are made before anything is removed; when that fails, no surfel leaves the scene.
    if (!holdSelection())
    {
        return;
    }
    Object* active = Scene::getInstance()->getActiveObject();
    // The tool's list goes stale once the surfels are out.
    const QVector<SurfelInterface*> selection =
        *CoreTools::getInstance()->getSelectionTool()->getSelection(SurfelInterface::SELECTION_1);
    // The selection counters follow the transaction's announcement.
    EditTransaction transaction(QStringLiteral("Cut"));
    transaction.removeSurfels(active, selection.constData(), static_cast<int>(selection.size()));
}

void ClipBoard::copy()
{
    if (!holdSelection())
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    // The flags are cleared on the held copies; the selected surfels in the scene keep theirs.
    const int selectionFlags = SurfelInterface::SELECTION_1 | SurfelInterface::SELECTION_2 |
                               SurfelInterface::SELECTION_3 | SurfelInterface::SELECTED;
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* surfel = collection->getFirstSurfel(); surfel != nullptr;
         surfel = collection->getNextSurfel())
    {
        scene->setSurfelFlagOn(surfel, selectionFlags, false, false);
    }
}

void ClipBoard::cutObject()
{
    Object* active = Scene::getInstance()->getActiveObject();
    if (active == nullptr)
    {
        return;
    }
    // The clipboard gets a copy of its own, which leaves the removed object itself to the edit
    // history for undo.
    object.reset(active->copy());
    EditTransaction transaction(QStringLiteral("Cut Object"));
    transaction.removeObject(active);
}

void ClipBoard::copyObject()
{
    if (const Object* active = Scene::getInstance()->getActiveObject())
    {
        object.reset(active->copy());
    }
}

void ClipBoard::paste()
{
    if (object == nullptr)
    {
        return;
    }
    Scene* scene = Scene::getInstance();
    std::unique_ptr<Object> pasted(object->copy());
    SurfelCollection* collection = pasted->getSurfelCollection();
    const int own = collection->getPropertyDescriptor();
    EditTransaction transaction(QStringLiteral("Paste"));
    // Every object of the scene is of one class.
    QList<Object*> objects;
    // The scene keeps the position of this walk itself, so the objects are collected first and
    // converted only when the walk is over.
    for (Object* other = scene->getFirstObject(); other != nullptr; other = scene->getNextObject())
    {
        objects.append(other);
    }
    const int sceneClass = scene->getSurfelPropertyDescriptor();
    // A scene descriptor of 0, or one equal to the copy's, needs no conversion.
    if (sceneClass != 0 && sceneClass != own)
    {
        // Descriptors are combined as bits: binary 011 for the scene and 101 for the copy ask for
        // a class that holds 111. A result of 0 means there is none.
        int shared = SurfelCollection::chooseDescriptor(sceneClass | own);
        if (shared == 0)
        {
            shared = sceneClass;
        }
        for (Object* other : std::as_const(objects))
        {
            // Objects already of the chosen class are skipped, so falling back to the scene's
            // class leaves objects of that class untouched.
            if (other->getSurfelCollection()->getPropertyDescriptor() != shared)
            {
                transaction.convertSurfels(other, shared);
            }
        }
        // The copy is not in the scene yet, so its class is changed directly and not recorded as a
        // conversion.
        collection->setPropertyDescriptor(shared);
    }
    transaction.addObject(pasted.release(), true);
}
