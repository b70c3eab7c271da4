/*
 * Keeps a model's name, surfels and placement together and tells listeners when one of them
 * changes. Each setter changes the state first and emits afterwards, so listeners read the new
 * values; with emitSignal false the caller takes over announcing. Changes the surfel collection
 * announces itself are passed on as objectModified.
 */
#include "Object.h"

#include "MatrixFunctions.h"

Object::Object(QString name) : name(std::move(name))
{
    // A child, so that it moves along when a file read on another thread hands the object to the
    // scene's. It is destroyed as a member, before the object's own children are.
    surfelCollection.setParent(this);
    connect(&surfelCollection, &SurfelCollection::surfelCollectionChanged, this,
            &Object::handleSurfelCollectionChanged);
}

// Members are destroyed before the QObject base, and a destroyed child leaves its parent's list.
// QObject therefore never tries to delete surfelCollection, which is a member and not a heap
// object.
Object::~Object() = default;

// The name is not compared with the old one, so setting the same name still emits objectRenamed.
void Object::setName(QString newName, bool emitSignal)
{
    name = std::move(newName);
    if (emitSignal)
    {
        emit objectRenamed();
    }
}

void Object::setSurfelCollection(const QVector<SurfelInterface*>* surfels, bool emitSignal)
{
    // Both collection calls stay silent, so replacing the surfels is announced at most once,
    // below.
    surfelCollection.clear(false);
    surfelCollection.addSurfels(surfels, false);
    if (emitSignal)
    {
        emit objectModified();
    }
}

void Object::copy(Object* source, bool emitSignal)
{
    if (source == this)
    {
        return;
    }
    name = source->name;
    // Always announced: the object's surfels were replaced.
    surfelCollection.copy(&source->surfelCollection, true);
    placement = source->placement;
    if (emitSignal)
    {
        emit objectModified();
    }
}

Object* Object::copy() const
{
    // The copy starts without a parent or outside connections, so its surfels are filled in
    // silently.
    Object* result = new Object(name);
    result->surfelCollection.copy(&surfelCollection, false);
    result->placement = placement;
    return result;
}

// Rotation, translation and scaling all report through objectMoved; there is no separate signal
// for each.
void Object::announceMove(bool emitSignal)
{
    if (emitSignal)
    {
        emit objectMoved();
    }
}

void Object::setRotation(float angle, float x, float y, float z, bool emitSignal)
{
    placement.setRotation(angle, x, y, z);
    announceMove(emitSignal);
}

void Object::rotate(float angle, float x, float y, float z, bool emitSignal)
{
    placement.rotate(angle, x, y, z);
    announceMove(emitSignal);
}

void Object::setRotationMatrix(const float* const matrix, bool emitSignal)
{
    // MtrCopy4x4f() takes the source first and the destination second; getRotationMatrix() passes
    // the same two the other way round. Scale and position are stored in another matrix and stay
    // as they are.
    MtrCopy4x4f(matrix, placement.rotationMatrix);
    announceMove(emitSignal);
}

void Object::getRotationMatrix(float* const matrix) const
{
    MtrCopy4x4f(placement.rotationMatrix, matrix);
}

void Object::setPosition(float x, float y, float z, bool emitSignal)
{
    placement.setTranslation(x, y, z);
    announceMove(emitSignal);
}

void Object::setPosition(Vector3D position, bool emitSignal)
{
    setPosition(position.x, position.y, position.z, emitSignal);
}

void Object::translate(float dx, float dy, float dz, bool emitSignal)
{
    placement.translate(dx, dy, dz);
    announceMove(emitSignal);
}

void Object::translate(Vector3D translation, bool emitSignal)
{
    translate(translation.x, translation.y, translation.z, emitSignal);
}

void Object::getPosition(float* x, float* y, float* z) const
{
    const Vector3D position = getPosition();
    *x = position.x;
    *y = position.y;
    *z = position.z;
}

Vector3D Object::getPosition() const
{
    // Scale and position share one matrix: the factors sit on the diagonal at 0, 5 and 10, the
    // position at 12 to 14. With scale 2 and position (5, 0, 0), an unrotated point (1, 0, 0)
    // lands at 1 * 2 + 5 = 7 on x.
    const float* m = placement.scaleTranslationMatrix;
    return {m[12], m[13], m[14]};
}

void Object::setScale(float sx, float sy, float sz, bool emitSignal)
{
    placement.setScale(sx, sy, sz);
    announceMove(emitSignal);
}

void Object::setScale(Vector3D factors, bool emitSignal)
{
    setScale(factors.x, factors.y, factors.z, emitSignal);
}

void Object::scale(float sx, float sy, float sz, bool emitSignal)
{
    placement.scale(sx, sy, sz);
    announceMove(emitSignal);
}

void Object::scale(Vector3D factors, bool emitSignal)
{
    scale(factors.x, factors.y, factors.z, emitSignal);
}

void Object::getScale(float* sx, float* sy, float* sz) const
{
    const Vector3D factors = getScale();
    *sx = factors.x;
    *sy = factors.y;
    *sz = factors.z;
}

Vector3D Object::getScale() const
{
    const float* m = placement.scaleTranslationMatrix;
    return {m[0], m[5], m[10]};
}

void Object::getScaleMatrix(float* const matrix) const
{
    placement.getScaleMatrix(matrix);
}

void Object::getTranslationMatrix(float* const matrix) const
{
    placement.getTranslationMatrix(matrix);
}

void Object::getTransformationMatrix(float* const matrix) const
{
    placement.getTransformationMatrix(matrix);
}

void Object::handleSurfelCollectionChanged()
{
    emit objectModified();
}
