/*
 * Moves the objects of a finished read to another thread and then gives them up, in file order, to
 * the single scene.
 */
#include "FileReadResult.h"

#include "model/Object.h"
#include "model/Scene.h"

FileReadResult::FileReadResult() = default;

FileReadResult::~FileReadResult() = default;

void FileReadResult::moveToThread(QThread* thread)
{
    for (const std::unique_ptr<Object>& object : objects)
    {
        object->moveToThread(thread);
    }
}

void FileReadResult::putIntoScene(bool add, int descriptor, const MyGeomkit::cameraPosition& camera)
{
    Scene* scene = Scene::getInstance();
    scene->setAutoDelete(true);
    if (!add)
    {
        scene->reset(true, false);
        scene->setSurfelPropertyDescriptor(descriptor);
        scene->setCameraPosition(camera, false);
    }
    else if (scene->getSurfelPropertyDescriptor() == 0)
    {
        scene->setSurfelPropertyDescriptor(descriptor);
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        const bool last = i + 1 == objects.size();
        // release() gives up ownership and leaves a null in objects. With three objects the two
        // flags are false, false, true.
        scene->addObject(objects[i].release(), last, last);
    }
}
