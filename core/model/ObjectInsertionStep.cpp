/*
 * Adds an object to the scene on construction and then passes its ownership back and forth. The
 * scene holds it while done is true and the step holds it after undo(), which is the only state in
 * which the destructor deletes it.
 */
#include "ObjectInsertionStep.h"

#include "Object.h"
#include "Scene.h"
#include "SurfelCollection.h"

ObjectInsertionStep::ObjectInsertionStep(Object* object, bool makeActive)
    : EditStep(QStringLiteral("Add Object")), object(object), active(makeActive)
{
    Scene* scene = Scene::getInstance();
    // Read before addObject(), which may replace the active object.
    previousActive = scene->getActiveObject();
    scene->addObject(object, makeActive, true);
    index = scene->getObjectIndex(object);
    const SurfelCollection* collection = object->getSurfelCollection();
    byteSize = static_cast<qint64>(sizeof(*this) + sizeof(Object)) +
               static_cast<qint64>(collection->getNofSurfels()) * collection->getSurfelSize();
    addCollection(collection);
}

ObjectInsertionStep::~ObjectInsertionStep()
{
    if (!done)
    {
        delete object;
    }
}

void ObjectInsertionStep::undo()
{
    Scene* scene = Scene::getInstance();
    // Taking out the active object makes the first remaining one active, so the earlier choice is
    // restored afterwards.
    scene->takeObject(object, true);
    // The object that was active before is active again.
    if (active && previousActive != nullptr && scene->getObjectIndex(previousActive) >= 0)
    {
        scene->setActiveObject(previousActive->getName(), true);
    }
    done = false;
}

void ObjectInsertionStep::redo()
{
    Scene::getInstance()->insertObject(object, index, active, true);
    done = true;
}
