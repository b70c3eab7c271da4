/*
 * Keeps the edited objects, the active object and the camera in one lazily created instance and
 * announces changes by signals. Objects enter through addObject() or insertObject() and leave
 * singly through detachObject(); these keep activeObjectID in step with the list and make or cut
 * the signal connections. Camera setters mark the cached matrix stale, and it is rebuilt on
 * demand. Surfel setters report to the change recorder, write the value, then announce. A surfel
 * class change in one collection is carried to all the others.
 */
#include "Scene.h"

#include <QSet>

#include "EditHistory.h"
#include "EditTransaction.h"
#include "MatrixFunctions.h"
#include "Object.h"
#include "StringTools.h"
#include "SurfelCollection.h"
#include "services/Configuration.h"

Scene* Scene::instance = nullptr;

Scene* Scene::getInstance()
{
    if (instance == nullptr)
    {
        // The pointer is assigned only after the constructor returns, so nothing called from the
        // constructor may use getInstance(): it would start building another scene.
        instance = new Scene();
    }
    return instance;
}

void Scene::destroyInstance()
{
    // The pointer is cleared after the delete, so getInstance() called during destruction still
    // returns this scene instead of creating a new one. A later call starts afresh.
    delete instance;
    instance = nullptr;
}

Scene::Scene()
{
    MtrUnity4x4f(transformation);
    // Nothing can be connected yet, so the signals reset() emits here reach no one.
    reset(false, false);
}

Scene::~Scene()
{
    // The history goes first because its steps hold pointers to the objects deleted next.
    EditHistory::handleSceneReset();
    clearObjects();
}

void Scene::clearObjects()
{
    // The objects are destroyed from a copy, so code that runs during their destruction finds an
    // empty list and not half-deleted entries.
    const QList<Object*> removed = objects;
    objects.clear();
    cursor = -1;
    for (Object* object : removed)
    {
        if (autoDelete)
        {
            delete object;
        }
        else
        {
            // A deleted QObject drops its connections by itself, but an object that lives on would
            // keep calling this scene.
            disconnectObject(object);
        }
    }
}

void Scene::connectObject(Object* object)
{
    connect(object, &Object::objectModified, this, &Scene::handleObjectModified);
    connect(object, &Object::objectRenamed, this, &Scene::handleObjectRenamed);
    connect(object, &Object::objectMoved, this, &Scene::handleObjectMoved);
    connect(object->getSurfelCollection(), &SurfelCollection::surfelTypeChanged, this,
            &Scene::handleSurfelTypeChanged);
}

void Scene::disconnectObject(Object* object)
{
    // The null signal and null method act as wildcards: all connections from the object to this
    // scene are cut, while those to other receivers stay.
    disconnect(object, nullptr, this, nullptr);
    disconnect(object->getSurfelCollection(), nullptr, this, nullptr);
}

QString Scene::addObject(Object* object, bool makeActive, bool emitSignal)
{
    // The name is chosen before the object joins the list; otherwise it would clash with itself.
    const QString name = getUniqueName(object->getName());
    object->setName(name, false);
    // The first object becomes active even when makeActive is false, so a filled list does not
    // start without an active object.
    if (!objects.isEmpty() && !makeActive)
    {
        objects.append(object);
    }
    else
    {
        emit activeObjectAboutToChange();
        activeObject = object;
        objects.append(object);
        activeObjectID = static_cast<int>(objects.size()) - 1;
        emit activeObjectChanged();
    }
    connectObject(object);
    if (emitSignal)
    {
        emit objectAdded();
        emit renderFrame();
    }
    return name;
}

void Scene::removeObject(Object* object, bool emitSignal)
{
    // Deletes the object only while autoDelete is on; with it off the object is merely
    // disconnected and the caller has to free it.
    detachObject(object, autoDelete, emitSignal);
}

int Scene::takeObject(Object* object, bool emitSignal)
{
    // The place has to be looked up first, since it is lost once the object is detached.
    const int index = getObjectIndex(object);
    detachObject(object, false, emitSignal);
    return index;
}

QList<Object*> Scene::getObjects(bool activeObjectOnly) const
{
    if (!activeObjectOnly)
    {
        return objects;
    }
    return activeObject != nullptr ? QList<Object*>{activeObject} : QList<Object*>();
}

int Scene::getObjectIndex(const Object* object) const
{
    // The list stores non-const pointers, hence the cast; only addresses are compared and the
    // object is not touched.
    return static_cast<int>(objects.indexOf(const_cast<Object*>(object)));
}

void Scene::detachObject(Object* object, bool destroy, bool emitSignal)
{
    const int index = getObjectIndex(object);
    // An object that is not in the list is neither deleted nor disconnected, and no signal is
    // sent.
    if (index < 0)
    {
        return;
    }
    objects.removeAt(index);
    // Keeps a running iteration in place. With the cursor at 2, removing entry 2 puts it at 1, so
    // getNextObject() returns the entry that slid into place 2; removing entry 1 leaves the cursor
    // on the same object.
    if (cursor >= index)
    {
        --cursor;
    }
    // Compared before the delete, after which the pointer may no longer be used.
    const bool wasActive = object == activeObject;
    if (destroy)
    {
        delete object;
    }
    else
    {
        disconnectObject(object);
    }
    if (wasActive)
    {
        emit activeObjectAboutToChange();
        activeObject = objects.isEmpty() ? nullptr : objects.first();
        activeObjectID = objects.isEmpty() ? -1 : 0;
        emit activeObjectChanged();
    }
    else if (activeObject != nullptr && index < activeObjectID)
    {
        // Keep the id pointing at the active object, which moved one place up.
        --activeObjectID;
    }
    if (emitSignal)
    {
        emit objectRemoved();
        emit renderFrame();
    }
}

void Scene::insertObject(Object* object, int index, bool makeActive, bool emitSignal)
{
    // Null and objects already in the list are ignored without signals, so an object cannot appear
    // twice.
    if (object == nullptr || objects.contains(object))
    {
        return;
    }
    // Only an exact clash leads to a new name. getUniqueName() alone would also count names that
    // merely begin the same way, and would rename a returning "Car" just because "Car2" exists.
    for (const Object* other : std::as_const(objects))
    {
        if (other->getName() == object->getName())
        {
            object->setName(getUniqueName(object->getName()), false);
            break;
        }
    }
    // An index of -1 becomes 0 and one past the end becomes size(), which appends.
    const int place = qBound(0, index, static_cast<int>(objects.size()));
    objects.insert(place, object);
    // The cursor follows its object, which has moved one place down.
    if (cursor >= place)
    {
        ++cursor;
    }
    if (makeActive || objects.size() == 1)
    {
        emit activeObjectAboutToChange();
        activeObject = object;
        activeObjectID = place;
        emit activeObjectChanged();
    }
    else if (activeObject != nullptr && place <= activeObjectID)
    {
        // With the active object at 2, inserting at 2 pushes it to 3.
        ++activeObjectID;
    }
    connectObject(object);
    if (emitSignal)
    {
        emit objectAdded();
        emit renderFrame();
    }
}

QString Scene::getUniqueName(QString name)
{
    // Collects the objects whose names start with the wanted name and continues after their
    // largest sequence number. Both sides are compared as Latin-1, so names that differ only in
    // characters outside that set may count as equal.
    const QByteArray base = name.toLatin1();
    const int length = static_cast<int>(base.size());
    bool counted = false;
    int largest = -1;
    for (Object* object : std::as_const(objects))
    {
        const QString objectName = object->getName();
        if (objectName.toLatin1().left(length) != base || objectName.size() < length)
        {
            continue;
        }
        counted = true;
        const int number = StringTools::getSequenceNumber(objectName, 5, length);
        if (number > largest)
        {
            largest = number;
        }
    }
    if (!counted)
    {
        return name;
    }
    // If the largest number found is 7 the new name gets 8. If the matching names carry no number,
    // largest is still -1 and the new name gets 2.
    return StringTools::appendSequenceNumber(name, largest >= 0 ? largest + 1 : 2, 5);
}

unsigned int Scene::getNofSurfels() const
{
    unsigned int sum = 0;
    for (const Object* object : objects)
    {
        sum += object->getSurfelCollection()->getNofSurfels();
    }
    return sum;
}

Object* Scene::getFirstObject()
{
    // There is one cursor for the whole scene, so a walk nested inside another would disturb the
    // outer one; getObjects() avoids this.
    cursor = objects.isEmpty() ? -1 : 0;
    return cursor < 0 ? nullptr : objects.at(cursor);
}

Object* Scene::getNextObject()
{
    if (cursor < 0 || cursor + 1 >= objects.size())
    {
        // Further calls keep returning null until getFirstObject() starts a new walk.
        cursor = -1;
        return nullptr;
    }
    ++cursor;
    return objects.at(cursor);
}

void Scene::setActiveObject(QString name, bool emitSignal)
{
    for (int i = 0; i < objects.size(); ++i)
    {
        if (objects.at(i)->getName() == name)
        {
            // The signals are sent even if this object is already active.
            emit activeObjectAboutToChange();
            activeObject = objects.at(i);
            activeObjectID = i;
            emit activeObjectChanged();
            if (emitSignal)
            {
                emit renderFrame();
            }
            return;
        }
    }
    activeObjectID = -1;
}

void Scene::reset(bool emitObjectRemoved, bool emitRenderFrame)
{
    // Sent while the old objects still exist, so receivers can let go of the active object.
    emit activeObjectAboutToChange();
    // The steps of the old scene refer to objects that are about to go.
    EditHistory::handleSceneReset();
    clearObjects();
    activeObject = nullptr;
    activeObjectID = -1;
    // Set silently; sceneMoved follows below, but only when emitObjectRemoved is true.
    setCameraPosition(Configuration::getInstance()->getHomePosition(), false);
    transformationValid = false;
    emit activeObjectChanged();
    if (emitObjectRemoved)
    {
        emit objectRemoved();
        emitSceneMoved();
    }
    if (emitRenderFrame)
    {
        emit renderFrame();
    }
}

void Scene::updateTransformation()
{
    camera.getTransformationMatrix(transformation);
    transformationValid = true;
}

void Scene::emitSceneMoved()
{
    // Recomputed before emitting because receivers get a pointer to the member array, not a copy.
    // Its contents change with later camera moves, so a receiver that needs the values later has
    // to copy them.
    updateTransformation();
    emit sceneMoved(transformation);
}

void Scene::cameraChanged(bool emitSignal)
{
    // A silent change costs no matrix product: several in a row are settled by one update in
    // getTransformationMatrix().
    transformationValid = false;
    if (emitSignal)
    {
        emitSceneMoved();
        emit renderFrame();
    }
}

void Scene::setRotation(float angle, float x, float y, float z, bool emitSignal)
{
    camera.setRotation(angle, x, y, z);
    cameraChanged(emitSignal);
}

void Scene::rotate(float angle, float x, float y, float z, bool emitSignal)
{
    camera.rotate(angle, x, y, z);
    cameraChanged(emitSignal);
}

void Scene::setTranslation(float x, float y, float z, bool emitSignal)
{
    camera.setTranslation(x, y, z);
    cameraChanged(emitSignal);
}

void Scene::translate(float dx, float dy, float dz, bool emitSignal)
{
    camera.translate(dx, dy, dz);
    cameraChanged(emitSignal);
}

void Scene::setScale(float sx, float sy, float sz, bool emitSignal)
{
    camera.setScale(sx, sy, sz);
    cameraChanged(emitSignal);
}

void Scene::scale(float sx, float sy, float sz, bool emitSignal)
{
    camera.scale(sx, sy, sz);
    cameraChanged(emitSignal);
}

void Scene::setCameraPosition(MyGeomkit::cameraPosition position, bool emitSignal)
{
    MtrCopy4x4f(position.scaleTranslationMatrix, camera.scaleTranslationMatrix);
    MtrCopy4x4f(position.rotationMatrix, camera.rotationMatrix);
    cameraChanged(emitSignal);
}

MyGeomkit::cameraPosition Scene::getCameraPosition() const
{
    MyGeomkit::cameraPosition position;
    MtrCopy4x4f(camera.scaleTranslationMatrix, position.scaleTranslationMatrix);
    MtrCopy4x4f(camera.rotationMatrix, position.rotationMatrix);
    return position;
}

void Scene::getScaleMatrix(float* const matrix) const
{
    camera.getScaleMatrix(matrix);
}

void Scene::getTranslationMatrix(float* const matrix) const
{
    camera.getTranslationMatrix(matrix);
}

void Scene::getRotationMatrix(float* const matrix) const
{
    MtrCopy4x4f(camera.rotationMatrix, matrix);
}

void Scene::getTransformationMatrix(float* const matrix)
{
    // This getter is not const because it may have to refresh the cached matrix.
    if (!transformationValid)
    {
        updateTransformation();
    }
    MtrCopy4x4f(transformation, matrix);
}

void Scene::announceSurfelChange(bool emitSignal)
{
    if (emitSignal)
    {
        emit objectModified(false);
        emit renderFrame();
    }
}

void Scene::aboutToSet(SurfelInterface* surfel, int properties)
{
    // Has to run before the value is written, while the surfel still holds what undo must bring
    // back. The address of the pointer serves as an array of one element.
    if (changeRecorder != nullptr)
    {
        changeRecorder->aboutToChange(&surfel, 1, properties);
    }
}

void Scene::setSurfelPosition(SurfelInterface* surfel, Vector3D position, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::POSITION);
    surfel->setPosition(position);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelNormal(SurfelInterface* surfel, Vector3D normal, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::NORMAL);
    surfel->setNormal(normal);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelTangentAxes(SurfelInterface* surfel, Vector3D tangentAxisU,
                                 Vector3D tangentAxisV, bool emitSignal)
{
    // One report covers both axes, so it comes before the first of the two writes.
    aboutToSet(surfel, SurfelInterface::TANGENT_AXES);
    surfel->setTangentAxisU(tangentAxisU);
    surfel->setTangentAxisV(tangentAxisV);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelRadius(SurfelInterface* surfel, float radius, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::RADIUS);
    surfel->setRadius(radius);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelDiffuseColor(SurfelInterface* surfel, unsigned int color, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::DIFFUSE_COLOR);
    surfel->setDiffuseColor(color);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelSpecularColor(SurfelInterface* surfel, unsigned int color, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::SPECULAR_COLOR);
    surfel->setSpecularColor(color);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelFlagOn(SurfelInterface* surfel, int flag, bool on, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::FLAGS);
    surfel->setFlagOn(flag, on);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelFlags(SurfelInterface* surfel, int flags, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::FLAGS);
    surfel->setFlags(flags);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelAmbientCoefficient(SurfelInterface* surfel, float coefficient, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::AMBIENT_COEFFICIENT);
    surfel->setAmbientCoefficient(coefficient);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelDiffuseCoefficient(SurfelInterface* surfel, float coefficient, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::DIFFUSE_COEFFICIENT);
    surfel->setDiffuseCoefficient(coefficient);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelSpecularCoefficient(SurfelInterface* surfel, float coefficient,
                                         bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::SPECULAR_COEFFICIENT);
    surfel->setSpecularCoefficient(coefficient);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelShininess(SurfelInterface* surfel, float shininess, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::SHININESS);
    surfel->setShininess(shininess);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelTextureCoordinate(SurfelInterface* surfel,
                                       MyGeomkit::textureCoordinate coordinate, bool emitSignal)
{
    aboutToSet(surfel, SurfelInterface::TEXTURE_COORDINATE);
    surfel->setTextureCoordinate(coordinate);
    announceSurfelChange(emitSignal);
}

void Scene::setAllSurfelFlagsOn(int flag, bool on, bool emitSignal)
{
    for (Object* object : std::as_const(objects))
    {
        SurfelCollection* collection = object->getSurfelCollection();
        // The walk uses the collection's own cursor, so the body must not start another walk over
        // the same collection.
        for (SurfelInterface* s = collection->getFirstSurfel(); s != nullptr;
             s = collection->getNextSurfel())
        {
            aboutToSet(s, SurfelInterface::FLAGS);
            s->setFlagOn(flag, on);
        }
        collection->noteValuesChanged();
    }
    // One announcement for all objects, instead of one per surfel.
    announceSurfelChange(emitSignal);
}

void Scene::removeSurfels(const QVector<SurfelInterface*>* surfels, bool emitSignal)
{
    if (surfels != nullptr)
    {
        // Passes false because the announcement follows below; it is sent even for a null list.
        removeSurfels(*surfels, static_cast<int>(surfels->size()), false);
    }
    announceSurfelChange(emitSignal);
}

void Scene::removeSurfels(const QVector<SurfelInterface*>& surfels, int count, bool emitSignal)
{
    // The smaller of count and the list size: a count of 10 with 4 entries handles 4.
    const int n = count < surfels.size() ? count : static_cast<int>(surfels.size());
    // A surfel belongs to one collection at most, and once removed it is freed: each surfel is
    // looked for only until it is found, and a surfel listed twice only once.
    QSet<SurfelInterface*> removed;
    removed.reserve(n);
    for (int i = 0; i < n; ++i)
    {
        SurfelInterface* surfel = surfels[i];
        if (removed.contains(surfel))
        {
            continue;
        }
        // Noted before the search, so a surfel that no collection holds is not searched for twice
        // either. The set compares addresses only and does not read freed surfels.
        removed.insert(surfel);
        for (Object* object : std::as_const(objects))
        {
            if (object->getSurfelCollection()->removeSurfel(surfel, false))
            {
                break;
            }
        }
    }
    announceSurfelChange(emitSignal);
}

void Scene::removeSurfels(SurfelInterface::flag flag, bool emitSignal)
{
    for (Object* object : std::as_const(objects))
    {
        SurfelCollection* collection = object->getSurfelCollection();
        // As many steps as there were surfels: removing moves the cursor to the next surfel,
        // so each step looks at a surfel not seen before.
        SurfelInterface* surfel = collection->getFirstSurfel();
        // n is read once, before removals shrink the count. If it were read again at each step, 4
        // surfels with the first 2 flagged would end the loop after 2 steps, with the last 2
        // unchecked.
        for (unsigned int step = 0, n = collection->getNofSurfels(); step < n && surfel; ++step)
        {
            if (surfel->testFlag(flag))
            {
                collection->removeCurrentSurfel();
                // The cursor is already on the following surfel, so getNextSurfel() would skip
                // one.
                surfel = collection->getCurrentSurfel();
            }
            else
            {
                surfel = collection->getNextSurfel();
            }
        }
    }
    announceSurfelChange(emitSignal);
}

void Scene::removeSurfels(Object* object, QList<SurfelInterface*>* surfels, bool emitSignal)
{
    // The owner is given, so the other objects are not searched.
    object->getSurfelCollection()->removeSurfels(surfels, true);
    announceSurfelChange(emitSignal);
}

void Scene::setSurfelPropertyDescriptor(int descriptor)
{
    for (Object* object : std::as_const(objects))
    {
        SurfelCollection* collection = object->getSurfelCollection();
        // Cut during the change: a surfelTypeChanged sent by the collection would otherwise lead
        // through handleSurfelTypeChanged() back into this method.
        disconnect(collection, &SurfelCollection::surfelTypeChanged, this,
                   &Scene::handleSurfelTypeChanged);
        collection->setPropertyDescriptor(descriptor);
        connect(collection, &SurfelCollection::surfelTypeChanged, this,
                &Scene::handleSurfelTypeChanged);
    }
    emit objectModified(false);
    emit renderFrame();
}

SurfelInterface::PropertyDescriptor Scene::getSurfelPropertyDescriptor() const
{
    // All objects share one surfel class, so the first speaks for all; an empty scene gives 0.
    return objects.isEmpty() ? 0 : objects.first()->getSurfelCollection()->getPropertyDescriptor();
}

void Scene::requestSurfelPropertyDescriptor(int descriptor)
{
    // Without objects the request is dropped, not remembered for objects added later.
    if (objects.isEmpty())
    {
        return;
    }
    const int current = getSurfelPropertyDescriptor();
    // Looks for requested bits that are not yet set. With current 0011 and a request of 0110, bit
    // 0100 is missing and 0111 is set; a request of 0001 changes nothing.
    if ((descriptor & ~current) != 0)
    {
        setSurfelPropertyDescriptor(descriptor | current);
    }
}

void Scene::emitObjectModifiedSignal(bool selectionChanged)
{
    emit objectModified(selectionChanged);
}

void Scene::emitObjectMovedSignal()
{
    emit objectMoved();
    emit renderFrame();
}

void Scene::emitRenderFrameSignal()
{
    emit renderFrame();
}

void Scene::handleSurfelTypeChanged(const SurfelInterface::PropertyDescriptor descriptor)
{
    // One collection has changed its surfel class, so the others are brought to the same one.
    setSurfelPropertyDescriptor(descriptor);
}

void Scene::handleObjectModified()
{
    // Object signals are passed on as scene signals, so listeners need not connect to each object.
    emit objectModified(false);
    emit renderFrame();
}

void Scene::handleObjectRenamed()
{
    // No frame is requested here, unlike after a modification or a move.
    emit objectRenamed();
}

void Scene::handleObjectMoved()
{
    emit objectMoved();
    emit renderFrame();
}
