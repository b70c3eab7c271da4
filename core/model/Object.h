#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "Placement.h"
#include "SurfelCollection.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

// One named model: a surfel collection and its own placement. A point is rotated, then scaled,
// then moved to the position.
class TESSALYCORE_EXPORT Object : public QObject
{
    Q_OBJECT

public:
    explicit Object(QString name);
    ~Object() override;

    void setName(QString name, bool emitSignal);
    QString getName() const { return name; }

    SurfelCollection* getSurfelCollection() { return &surfelCollection; }
    const SurfelCollection* getSurfelCollection() const { return &surfelCollection; }
    void setSurfelCollection(const QVector<SurfelInterface*>* surfels, bool emitSignal);

    void copy(Object* source, bool emitSignal);
    // A copy that is not in the scene; the caller owns it.
    Object* copy() const;

    void setRotation(float angle, float x, float y, float z, bool emitSignal);
    // The new rotation applies after the old one.
    void rotate(float angle, float x, float y, float z, bool emitSignal);
    void setRotationMatrix(const float* const matrix, bool emitSignal);
    void getRotationMatrix(float* const matrix) const;

    void setPosition(float x, float y, float z, bool emitSignal);
    void setPosition(Vector3D position, bool emitSignal);
    void translate(float dx, float dy, float dz, bool emitSignal);
    void translate(Vector3D translation, bool emitSignal);
    void getPosition(float* x, float* y, float* z) const;
    Vector3D getPosition() const;

    void setScale(float sx, float sy, float sz, bool emitSignal);
    void setScale(Vector3D scale, bool emitSignal);
    // Multiplies the scale factors; the position is not scaled.
    void scale(float sx, float sy, float sz, bool emitSignal);
    void scale(Vector3D factors, bool emitSignal);
    void getScale(float* sx, float* sy, float* sz) const;
    Vector3D getScale() const;

    void getScaleMatrix(float* const matrix) const;
    void getTranslationMatrix(float* const matrix) const;
    void getTransformationMatrix(float* const matrix) const;

signals:
    void objectModified();
    void objectRenamed();
    void objectMoved();

public slots:
    void handleSurfelCollectionChanged();

private:
    void announceMove(bool emitSignal);

    QString name;
    SurfelCollection surfelCollection;
    Placement placement;
};
