/*
 * Takes an object out of the scene and owns it while done is true; undo() hands it back at its old
 * index. An object that was not in the scene leaves index at -1 and is not deleted here.
 */
#include "ObjectRemovalStep.h"

#include "Object.h"
#include "Scene.h"

ObjectRemovalStep::ObjectRemovalStep(Object* object)
    : EditStep(QStringLiteral("Delete Object")), object(object)
{
    Scene* scene = Scene::getInstance();
    // Asked before takeObject(), which gives the active role to another object.
    wasActive = scene->getActiveObject() == object;
    index = scene->takeObject(object, true);
    const SurfelCollection* collection = object->getSurfelCollection();
    byteSize = static_cast<qint64>(sizeof(*this) + sizeof(Object)) +
               static_cast<qint64>(collection->getNofSurfels()) * collection->getSurfelSize();
    addCollection(collection);
}

ObjectRemovalStep::~ObjectRemovalStep()
{
    if (done && index >= 0)
    {
        delete object;
    }
}

void ObjectRemovalStep::undo()
{
    Scene::getInstance()->insertObject(object, index, wasActive, true);
    done = false;
}

void ObjectRemovalStep::redo()
{
    Scene::getInstance()->takeObject(object, true);
    done = true;
}
