#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "MyGeomkit.h"
#include "Placement.h"
#include "SurfelInterface.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

class EditTransaction;
class Object;

// The objects being edited, the active object, the camera and the one surfel class all objects
// share. Every change to the scene model goes through here and is announced by the signals on
// which renderers, tools and dialogs act; batch code passes emitSignal false and announces once.
class TESSALYCORE_EXPORT Scene : public QObject
{
    Q_OBJECT

public:
    static Scene* getInstance();
    static void destroyInstance();

    // Returns the unique name the object got; the scene owns the object afterwards.
    QString addObject(Object* object, bool makeActive, bool emitSignal);
    void removeObject(Object* object, bool emitSignal);
    // Takes the object out of the list without deleting it, with the signals of removeObject;
    // the caller owns it afterwards. Returns the place it had, or -1 when it is not in the list.
    int takeObject(Object* object, bool emitSignal);
    // Puts an object back at the given place of the list (clamped), with the signals of
    // addObject; the scene owns it again. Its name is made unique only if another object has
    // taken it meanwhile.
    void insertObject(Object* object, int index, bool makeActive, bool emitSignal);
    int getObjectIndex(const Object* object) const;
    QString getUniqueName(QString name);
    unsigned int getNofObjects() const { return static_cast<unsigned int>(objects.size()); }
    unsigned int getNofSurfels() const;
    // The objects a file takes: all of them in list order, or only the active one (none without
    // an active object). The list's cursor stays where it is.
    QList<Object*> getObjects(bool activeObjectOnly) const;
    // Iteration with the list's single cursor.
    Object* getFirstObject();
    Object* getNextObject();
    void setActiveObject(QString name, bool emitSignal);
    Object* getActiveObject() const { return activeObject; }
    int getActiveObjectID() const { return activeObjectID; }
    void setAutoDelete(bool autoDelete) { this->autoDelete = autoDelete; }
    bool isAutoDelete() const { return autoDelete; }
    void reset(bool emitObjectRemoved, bool emitRenderFrame);

    // The camera: the scene is rotated, then scaled and translated.
    void setRotation(float angle, float x, float y, float z, bool emitSignal);
    void rotate(float angle, float x, float y, float z, bool emitSignal);
    void setTranslation(float x, float y, float z, bool emitSignal);
    void translate(float dx, float dy, float dz, bool emitSignal);
    void setScale(float sx, float sy, float sz, bool emitSignal);
    void scale(float sx, float sy, float sz, bool emitSignal);
    void setCameraPosition(MyGeomkit::cameraPosition position, bool emitSignal);
    MyGeomkit::cameraPosition getCameraPosition() const;
    void getScaleMatrix(float* const matrix) const;
    void getTranslationMatrix(float* const matrix) const;
    void getRotationMatrix(float* const matrix) const;
    void getTransformationMatrix(float* const matrix);

    void setSurfelPosition(SurfelInterface* surfel, Vector3D position, bool emitSignal);
    void setSurfelNormal(SurfelInterface* surfel, Vector3D normal, bool emitSignal);
    void setSurfelTangentAxes(SurfelInterface* surfel, Vector3D tangentAxisU, Vector3D tangentAxisV,
                              bool emitSignal);
    void setSurfelRadius(SurfelInterface* surfel, float radius, bool emitSignal);
    void setSurfelDiffuseColor(SurfelInterface* surfel, unsigned int color, bool emitSignal);
    void setSurfelSpecularColor(SurfelInterface* surfel, unsigned int color, bool emitSignal);
    void setSurfelFlagOn(SurfelInterface* surfel, int flag, bool on, bool emitSignal);
    void setSurfelFlags(SurfelInterface* surfel, int flags, bool emitSignal);
    void setSurfelAmbientCoefficient(SurfelInterface* surfel, float coefficient, bool emitSignal);
    void setSurfelDiffuseCoefficient(SurfelInterface* surfel, float coefficient, bool emitSignal);
    void setSurfelSpecularCoefficient(SurfelInterface* surfel, float coefficient, bool emitSignal);
    void setSurfelShininess(SurfelInterface* surfel, float shininess, bool emitSignal);
    void setSurfelTextureCoordinate(SurfelInterface* surfel,
                                    MyGeomkit::textureCoordinate coordinate, bool emitSignal);
    void setAllSurfelFlagsOn(int flag, bool on, bool emitSignal);

    void removeSurfels(const QVector<SurfelInterface*>* surfels, bool emitSignal);
    void removeSurfels(const QVector<SurfelInterface*>& surfels, int count, bool emitSignal);
    void removeSurfels(SurfelInterface::flag flag, bool emitSignal);
    void removeSurfels(Object* object, QList<SurfelInterface*>* surfels, bool emitSignal);

    void setSurfelPropertyDescriptor(int descriptor);
    SurfelInterface::PropertyDescriptor getSurfelPropertyDescriptor() const;
    // Adds the requested attributes to the shared surfel class; never drops any.
    void requestSurfelPropertyDescriptor(int descriptor);

    // While set, every surfel value the setters above change is recorded in the transaction
    // first, so that code which knows nothing of transactions can be undone. Null for none.
    void setChangeRecorder(EditTransaction* transaction) { changeRecorder = transaction; }
    EditTransaction* getChangeRecorder() const { return changeRecorder; }

    void emitObjectModifiedSignal(bool selectionChanged);
    // For objects moved without signals.
    void emitObjectMovedSignal();
    void emitRenderFrameSignal();

signals:
    // The argument points to the 16 floats of the new scene transformation.
    void sceneMoved(const float* matrix);
    void objectMoved();
    // True when selection flags may have changed.
    void objectModified(bool selectionChanged);
    void activeObjectAboutToChange();
    void activeObjectChanged();
    void objectRenamed();
    void objectAdded();
    void objectRemoved();
    void renderFrame();

public slots:
    void handleSurfelTypeChanged(const SurfelInterface::PropertyDescriptor descriptor);
    void handleObjectModified();
    void handleObjectRenamed();
    void handleObjectMoved();

private:
    Scene();
    ~Scene() override;

    void clearObjects();
    // Removes the object from the list; deletes it when asked, else only cuts its connections.
    void detachObject(Object* object, bool destroy, bool emitSignal);
    void connectObject(Object* object);
    void disconnectObject(Object* object);
    void announceSurfelChange(bool emitSignal);
    void aboutToSet(SurfelInterface* surfel, int properties);
    // Marks the camera changed and, when asked, announces it.
    void cameraChanged(bool emitSignal);
    void emitSceneMoved();
    void updateTransformation();

    static Scene* instance;

    QList<Object*> objects;
    int cursor = -1;
    bool autoDelete = true;
    Object* activeObject = nullptr;
    int activeObjectID = -1;
    Placement camera;
    float transformation[16];
    bool transformationValid = false;
    EditTransaction* changeRecorder = nullptr;
};
