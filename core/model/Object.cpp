#include "Object.h"

#include "MatrixFunctions.h"

Object::Object(QString name) : name(std::move(name))
{
    connect(&surfelCollection, &SurfelCollection::surfelCollectionChanged, this,
            &Object::handleSurfelCollectionChanged);
    MtrUnity4x4f(rotationMatrix);
    MtrUnity4x4f(scaleTranslationMatrix);
}

Object::~Object() = default;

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
    MtrCopy4x4f(source->rotationMatrix, rotationMatrix);
    MtrCopy4x4f(source->scaleTranslationMatrix, scaleTranslationMatrix);
    if (emitSignal)
    {
        emit objectModified();
    }
}

Object* Object::copy() const
{
    Object* result = new Object(name);
    result->surfelCollection.copy(&surfelCollection, false);
    MtrCopy4x4f(rotationMatrix, result->rotationMatrix);
    MtrCopy4x4f(scaleTranslationMatrix, result->scaleTranslationMatrix);
    return result;
}

void Object::announceMove(bool emitSignal)
{
    if (emitSignal)
    {
        emit objectMoved();
    }
}

void Object::setRotation(float angle, float x, float y, float z, bool emitSignal)
{
    MtrCreateRotation4x4fc(angle, x, y, z, rotationMatrix);
    announceMove(emitSignal);
}

void Object::rotate(float angle, float x, float y, float z, bool emitSignal)
{
    float rotation[16];
    MtrCreateRotation4x4fc(angle, x, y, z, rotation);
    MtrMult4x4f(rotation, rotationMatrix, rotationMatrix);
    announceMove(emitSignal);
}

void Object::setRotationMatrix(const float* const matrix, bool emitSignal)
{
    MtrCopy4x4f(matrix, rotationMatrix);
    announceMove(emitSignal);
}

void Object::getRotationMatrix(float* const matrix) const
{
    MtrCopy4x4f(rotationMatrix, matrix);
}

void Object::setPosition(float x, float y, float z, bool emitSignal)
{
    scaleTranslationMatrix[12] = x;
    scaleTranslationMatrix[13] = y;
    scaleTranslationMatrix[14] = z;
    announceMove(emitSignal);
}

void Object::setPosition(Vector3D position, bool emitSignal)
{
    setPosition(position.x, position.y, position.z, emitSignal);
}

void Object::translate(float dx, float dy, float dz, bool emitSignal)
{
    scaleTranslationMatrix[12] += dx;
    scaleTranslationMatrix[13] += dy;
    scaleTranslationMatrix[14] += dz;
    announceMove(emitSignal);
}

void Object::translate(Vector3D translation, bool emitSignal)
{
    translate(translation.x, translation.y, translation.z, emitSignal);
}

void Object::getPosition(float* x, float* y, float* z) const
{
    *x = scaleTranslationMatrix[12];
    *y = scaleTranslationMatrix[13];
    *z = scaleTranslationMatrix[14];
}

Vector3D Object::getPosition() const
{
    return {scaleTranslationMatrix[12], scaleTranslationMatrix[13], scaleTranslationMatrix[14]};
}

void Object::setScale(float sx, float sy, float sz, bool emitSignal)
{
    scaleTranslationMatrix[0] = sx;
    scaleTranslationMatrix[5] = sy;
    scaleTranslationMatrix[10] = sz;
    announceMove(emitSignal);
}

void Object::setScale(Vector3D factors, bool emitSignal)
{
    setScale(factors.x, factors.y, factors.z, emitSignal);
}

void Object::scale(float sx, float sy, float sz, bool emitSignal)
{
    scaleTranslationMatrix[0] *= sx;
    scaleTranslationMatrix[5] *= sy;
    scaleTranslationMatrix[10] *= sz;
    announceMove(emitSignal);
}

void Object::scale(Vector3D factors, bool emitSignal)
{
    scale(factors.x, factors.y, factors.z, emitSignal);
}

void Object::getScale(float* sx, float* sy, float* sz) const
{
    *sx = scaleTranslationMatrix[0];
    *sy = scaleTranslationMatrix[5];
    *sz = scaleTranslationMatrix[10];
}

Vector3D Object::getScale() const
{
    return {scaleTranslationMatrix[0], scaleTranslationMatrix[5], scaleTranslationMatrix[10]};
}

void Object::getScaleMatrix(float* const matrix) const
{
    MtrUnity4x4f(matrix);
    matrix[0] = scaleTranslationMatrix[0];
    matrix[5] = scaleTranslationMatrix[5];
    matrix[10] = scaleTranslationMatrix[10];
}

void Object::getTranslationMatrix(float* const matrix) const
{
    MtrUnity4x4f(matrix);
    matrix[12] = scaleTranslationMatrix[12];
    matrix[13] = scaleTranslationMatrix[13];
    matrix[14] = scaleTranslationMatrix[14];
}

void Object::getTransformationMatrix(float* const matrix) const
{
    MtrMult4x4f(scaleTranslationMatrix, rotationMatrix, matrix);
}

void Object::handleSurfelCollectionChanged()
{
    emit objectModified();
}
