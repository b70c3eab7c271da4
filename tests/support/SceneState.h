#pragma once

#include <QByteArray>

#include "model/Object.h"
#include "model/Scene.h"
#include "model/SurfelCollection.h"

// Every value of every surfel of every object, in order, with the objects' names, classes and
// placements and the active object: two scenes are the same exactly when these bytes are.
inline QByteArray sceneState()
{
    QByteArray bytes;
    const auto put = [&bytes](const auto& value)
    { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    Scene* scene = Scene::getInstance();
    for (Object* object = scene->getFirstObject(); object; object = scene->getNextObject())
    {
        bytes += object->getName().toUtf8();
        float matrix[16];
        object->getTransformationMatrix(matrix);
        put(matrix);
        SurfelCollection* collection = object->getSurfelCollection();
        put(collection->getPropertyDescriptor());
        for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
        {
            put(s->getPosition());
            put(s->getNormal());
            put(s->getTangentAxisU());
            put(s->getTangentAxisV());
            put(s->getRadius());
            put(s->getDiffuseColor());
            put(s->getSpecularColor());
            put(s->getFlags());
            put(s->getAmbientCoefficient());
            put(s->getDiffuseCoefficient());
            put(s->getSpecularCoefficient());
            put(s->getShininess());
            put(s->getTextureCoordinate());
        }
    }
    bytes += QByteArray::number(scene->getActiveObjectID());
    return bytes;
}
