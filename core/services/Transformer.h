#pragma once

#include <QObject>
#include <QSize>

#include "MyGeomkit.h"
#include "Vector2D.h"
#include "Vector3D.h"
#include "tessalycore_export.h"

// Converts points and normals between object, scene, camera and viewport coordinates. The eye
// is at the camera origin looking down -z; viewport pixels run right and down from the top
// left corner.
class TESSALYCORE_EXPORT Transformer : public QObject
{
    Q_OBJECT

public:
    Transformer(QSize viewPortSize, MyGeomkit::viewFrustum frustum, const float* const sceneMatrix,
                const float* const objectMatrix);

    // The instance kept in step with the scene, the active object and the settings.
    static Transformer* getSceneTransformer();
    static void destroySceneTransformer();

    QSize getViewPortSize() const { return QSize(width, height); }
    MyGeomkit::viewFrustum getViewFrustum() const { return frustum; }
    void getSceneTransformationMatrix(float* const matrix) const;
    void getObjectTransformationMatrix(float* const matrix) const;

    Vector3D objectToScene(const Vector3D& p) const;
    Vector3D sceneToObject(const Vector3D& p) const;
    Vector3D sceneToCamera(const Vector3D& p) const;
    Vector3D cameraToScene(const Vector3D& p) const;
    Vector3D objectToCamera(const Vector3D& p) const;
    Vector3D cameraToObject(const Vector3D& p) const;

    // Normals keep perpendicular to the surface; results are not normalized.
    Vector3D objectToSceneVector(const Vector3D& n) const;
    Vector3D sceneToObjectVector(const Vector3D& n) const;
    Vector3D sceneToCameraVector(const Vector3D& n) const;
    Vector3D cameraToSceneVector(const Vector3D& n) const;
    Vector3D objectToCameraVector(const Vector3D& n) const;
    Vector3D cameraToObjectVector(const Vector3D& n) const;

    // Points must lie in front of the eye (z < 0); z = 0 divides by zero.
    Vector2D cameraToViewPort(const Vector3D& p) const;
    // z is the camera-space depth of the result (negative in front of the eye).
    Vector3D viewPortToCamera(const Vector2D& q, float z) const;
    Vector2D sceneToViewPort(const Vector3D& p) const;
    Vector2D objectToViewPort(const Vector3D& p) const;
    Vector3D viewPortToScene(const Vector2D& q, float z) const;
    Vector3D viewPortToObject(const Vector2D& q, float z) const;

public slots:
    void setViewPortSize(QSize size);
    void setViewFrustum(MyGeomkit::viewFrustum frustum);
    void setSceneTransformationMatrix(const float* const matrix);
    void setObjectTransformationMatrix(const float* const matrix);

private:
    struct Matrices
    {
        float matrix[16];
        float transpose[16];
        float inverse[16];
        float inverseTranspose[16];
    };
    static void derive(const float* const source, Matrices* matrices);
    static Vector3D apply(const float* m, const Vector3D& p);
    void updateViewPortTrafo();

    static Transformer* sceneTransformer;

    int width;
    int height;
    MyGeomkit::viewFrustum frustum;
    Matrices scene;
    Matrices object;
    // Products for the object-camera chains, kept with the matrices they come from.
    float objectToCameraMatrix[16];
    float cameraToObjectMatrix[16];
    float objectToCameraVectorMatrix[16];
    float cameraToObjectVectorMatrix[16];
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float translationX = 0.0f;
    float translationY = 0.0f;
};
