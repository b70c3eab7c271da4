/*
 * Turns points and normals from one coordinate system into another with matrices prepared in
 * advance. Setting the scene or object matrix derives its transpose and inverses and then rebuilds
 * the combined object-camera products, so a conversion costs one matrix multiplication per step.
 * The viewport size and frustum feed a separate scale and shift, used between camera space and
 * pixels. Longer conversions, such as object to viewport, chain the shorter ones.
 */
#include "Transformer.h"

#include <QDebug>
#include <cmath>

#include "LogCategories.h"
#include "MatrixFunctions.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"

Transformer* Transformer::sceneTransformer = nullptr;

Transformer::Transformer(QSize viewPortSize, MyGeomkit::viewFrustum frustum,
                         const float* const sceneMatrix, const float* const objectMatrix)
    : width(viewPortSize.width()), height(viewPortSize.height()), frustum(frustum)
{
    // The scene comes first because setting the object matrix multiplies by it.
    derive(sceneMatrix, &scene);
    setObjectTransformationMatrix(objectMatrix);
    updateViewPortTrafo();
}

Transformer* Transformer::getSceneTransformer()
{
    if (sceneTransformer == nullptr)
    {
        Configuration* configuration = Configuration::getInstance();
        Scene* theScene = Scene::getInstance();
        float sceneMatrix[16], objectMatrix[16];
        theScene->getTransformationMatrix(sceneMatrix);
        // Without an active object the identity stays, so object and scene coordinates coincide.
        MtrUnity4x4f(objectMatrix);
        if (theScene->getActiveObject() != nullptr)
        {
            theScene->getActiveObject()->getTransformationMatrix(objectMatrix);
        }
        sceneTransformer =
            new Transformer(configuration->getViewPortSize(), configuration->getViewFrustum(),
                            sceneMatrix, objectMatrix);
    }
    return sceneTransformer;
}

void Transformer::destroySceneTransformer()
{
    delete sceneTransformer;
    // Cleared so that the next getSceneTransformer builds a new instance from the current scene
    // and settings.
    sceneTransformer = nullptr;
}

void Transformer::derive(const float* const source, Matrices* m)
{
    MtrCopy4x4f(source, m->matrix);
    MtrTranspose4x4f(m->matrix, m->transpose);
    MtrInverse4x4f(m->matrix, m->inverse);
    MtrTranspose4x4f(m->inverse, m->inverseTranspose);
}

void Transformer::setSceneTransformationMatrix(const float* const matrix)
{
    derive(matrix, &scene);
    // The chains depend on both matrices.
    setObjectTransformationMatrix(object.matrix);
}

void Transformer::setObjectTransformationMatrix(const float* const matrix)
{
    // setSceneTransformationMatrix passes object.matrix itself, which derive also writes to; the
    // copy keeps source and target apart.
    float copy[16];
    MtrCopy4x4f(matrix, copy);
    derive(copy, &object);
    // Points pass through the object matrix first, then the scene matrix. Inverting or transposing
    // a product reverses its order, so the two camera-to-object products start with the object's
    // factor; the inverse transpose reverses twice and keeps the order.
    MtrMult4x4f(scene.matrix, object.matrix, objectToCameraMatrix);
    MtrMult4x4f(object.inverse, scene.inverse, cameraToObjectMatrix);
    MtrMult4x4f(scene.inverseTranspose, object.inverseTranspose, objectToCameraVectorMatrix);
    MtrMult4x4f(object.transpose, scene.transpose, cameraToObjectVectorMatrix);
}

void Transformer::getSceneTransformationMatrix(float* const matrix) const
{
    MtrCopy4x4f(scene.matrix, matrix);
}

void Transformer::getObjectTransformationMatrix(float* const matrix) const
{
    MtrCopy4x4f(object.matrix, matrix);
}

void Transformer::setViewPortSize(QSize size)
{
    width = size.width();
    height = size.height();
    updateViewPortTrafo();
    qCDebug(lcView).noquote() << QString::asprintf("Transformer: setViewPortSize: set to %d, %d",
                                                   width, height);
}

void Transformer::setViewFrustum(MyGeomkit::viewFrustum newFrustum)
{
    frustum = newFrustum;
    updateViewPortTrafo();
}

// Measures the image on a plane at distance 1 from the eye. The constant halves the angle and
// turns degrees into radians: 30 degrees gives a height of 2 * tan(15°), about 0.536, so 400
// pixels make a scale of about 746. The translation, half the image size, moves the origin from
// the centre to a corner. Width and height must not be zero, since viewPortToCamera divides by the
// scales.
void Transformer::updateViewPortTrafo()
{
    const float imageHeight = 2.0f * std::tan(frustum.fieldOfView * 0.008726646f);
    const float imageWidth = imageHeight * frustum.aspectRatio;
    qCDebug(lcView).noquote() << QString::asprintf(
        "Transformer: updateViewPortTrafo: view port size = (%d, %d), image width = %f, "
        "height = %f",
        width, height, imageWidth, imageHeight);
    scaleX = static_cast<float>(width) / imageWidth;
    scaleY = static_cast<float>(height) / imageHeight;
    translationX = imageWidth * 0.5f;
    translationY = imageHeight * 0.5f;
    qCDebug(lcView).noquote() << QString::asprintf(
        "Transformer: updateViewPortTrafo: viewPortScaling [%f / %f] - viewPortTranslation "
        "[%f / %f]",
        scaleX, scaleY, translationX, translationY);
}

// Uses w = 1 and drops the resulting w without dividing, so the matrices must be affine. Normals
// can share this: in a transposed affine matrix the translation sits in the bottom row and reaches
// only the dropped component.
Vector3D Transformer::apply(const float* m, const Vector3D& p)
{
    const float v[4] = {p.x, p.y, p.z, 1.0f};
    float r[4];
    MtrMultVector4f(m, v, r);
    return {r[0], r[1], r[2]};
}

Vector3D Transformer::objectToScene(const Vector3D& p) const
{
    return apply(object.matrix, p);
}

Vector3D Transformer::sceneToObject(const Vector3D& p) const
{
    return apply(object.inverse, p);
}

Vector3D Transformer::sceneToCamera(const Vector3D& p) const
{
    return apply(scene.matrix, p);
}

Vector3D Transformer::cameraToScene(const Vector3D& p) const
{
    return apply(scene.inverse, p);
}

Vector3D Transformer::objectToCamera(const Vector3D& p) const
{
    return apply(objectToCameraMatrix, p);
}

Vector3D Transformer::cameraToObject(const Vector3D& p) const
{
    return apply(cameraToObjectMatrix, p);
}

// The inverse transpose keeps normals perpendicular under uneven scaling, where the plain matrix
// would tilt them.
Vector3D Transformer::objectToSceneVector(const Vector3D& n) const
{
    return apply(object.inverseTranspose, n);
}

// Going back, the inverse transpose of the inverse is simply the transpose.
Vector3D Transformer::sceneToObjectVector(const Vector3D& n) const
{
    return apply(object.transpose, n);
}

Vector3D Transformer::sceneToCameraVector(const Vector3D& n) const
{
    return apply(scene.inverseTranspose, n);
}

Vector3D Transformer::cameraToSceneVector(const Vector3D& n) const
{
    return apply(scene.transpose, n);
}

Vector3D Transformer::objectToCameraVector(const Vector3D& n) const
{
    return apply(objectToCameraVectorMatrix, n);
}

Vector3D Transformer::cameraToObjectVector(const Vector3D& n) const
{
    return apply(cameraToObjectVectorMatrix, n);
}

Vector2D Transformer::cameraToViewPort(const Vector3D& p) const
{
    // Positive for points in front of the eye; it projects them onto the plane at distance 1.
    const float e = -1.0f / p.z;
    // Camera y runs up and pixel y down, hence the subtraction from height. With the defaults,
    // (100, 0, -1000) projects to x = 0.1 and lands near pixel (274.6, 200).
    return {(e * p.x + translationX) * scaleX,
            static_cast<float>(height) - (e * p.y + translationY) * scaleY};
}

// Undoes cameraToViewPort for a chosen depth, as a pixel alone only fixes a ray: pixel (274.6,
// 200) at z = -1000 gives back about (100, 0, -1000).
Vector3D Transformer::viewPortToCamera(const Vector2D& q, float z) const
{
    return {-((q.x / scaleX - translationX) * z),
            -(((static_cast<float>(height) - q.y) / scaleY - translationY) * z), z};
}

Vector2D Transformer::sceneToViewPort(const Vector3D& p) const
{
    return cameraToViewPort(sceneToCamera(p));
}

Vector2D Transformer::objectToViewPort(const Vector3D& p) const
{
    return cameraToViewPort(objectToCamera(p));
}

Vector3D Transformer::viewPortToScene(const Vector2D& q, float z) const
{
    return cameraToScene(viewPortToCamera(q, z));
}

Vector3D Transformer::viewPortToObject(const Vector2D& q, float z) const
{
    // Goes by way of the scene, which gives the same point as cameraToObject up to rounding.
    return sceneToObject(cameraToScene(viewPortToCamera(q, z)));
}
