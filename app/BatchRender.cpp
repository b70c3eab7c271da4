/*
 * Draws one file into one picture without a window. run() first settles what can fail cheaply,
 * namely the suffix, the target and the renderer, then reads the file into the shared Scene,
 * places the camera, draws a frame and saves it. The camera is either the one the file stored or
 * one framed around the visible objects, and turnView() can turn both. Scene, configuration and
 * renderer manager are singletons through which the steps pass their state, so their order
 * matters.
 */
#include "BatchRender.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include "BatchCommandLine.h"
#include "BatchOutput.h"
#include "BatchSession.h"
#include "FileTools.h"
#include "MatrixFunctions.h"
#include "model/Scene.h"
#include "plugins/RendererConfigurationInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

namespace BatchRender
{

namespace
{

bool writesSuffix(const QString& suffix)
{
    // The list holds lower-case names, so the caller must lower the suffix first.
    return !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix.toLatin1());
}

QString writableSuffixes()
{
    QStringList suffixes;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
    {
        suffixes << QStringLiteral(".") + QString::fromLatin1(format);
    }
    return suffixes.join(QStringLiteral(", "));
}

float radians(float degrees)
{
    // In double, so that 90 degrees is the float the keys turn by.
    return static_cast<float>(static_cast<double>(degrees) * 3.14159265358979323846 / 180.0);
}

// Maps a point from scene to camera space with the scene's present matrix, so the same point gives
// another result after a rotation.
Vector3D toCamera(const Vector3D& p)
{
    float matrix[16];
    Scene::getInstance()->getTransformationMatrix(matrix);
    const float in[4] = {p.x, p.y, p.z, 1.0f};
    float out[4];
    MtrMultVector4f(matrix, in, out);
    return Vector3D(out[0], out[1], out[2]);
}

// Through a temporary file renamed over the picture, so that a failed write keeps an old one.
bool writePicture(const QImage& image, const QString& fileName, const QByteArray& format,
                  QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
    {
        *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, format);
    if (!writer.write(image))
    {
        *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    // Only commit() puts the picture in place, and it also fails when an earlier write to the
    // temporary file did, so its result counts as much as the writer's.
    if (!file.commit())
    {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void turnView(float azimuth, float elevation)
{
    Scene* scene = Scene::getInstance();
    const ViewFraming::Sphere sphere = ViewFraming::getVisibleBoundingSphere();
    // Taken before the rotations: the centre itself stays in scene coordinates and is mapped a
    // second time afterwards to see how far it drifted.
    const Vector3D before = toCamera(sphere.centre);
    if (azimuth != 0.0f)
    {
        scene->rotate(radians(azimuth), 0, 1, 0, true);
    }
    if (elevation != 0.0f)
    {
        scene->rotate(radians(elevation), 1, 0, 0, true);
    }
    if (!sphere.isEmpty())
    {
        // The objects turn in place rather than about the scene's origin.
        const Vector3D after = toCamera(sphere.centre);
        // With the centre at (0, 0, -5) before and (1, 0, -4) after, the scene moves by (-1, 0,
        // -1), which brings the centre back.
        scene->translate(before.x - after.x, before.y - after.y, before.z - after.z, true);
    }
}

int run(BatchSession& session, const BatchRequest& request)
{
    // A picture named view.PNG gives png, which is both checked against the image formats and
    // handed to the image writer.
    const QByteArray format =
        FileTools::getSuffix(FileTools::getFileName(request.picture)).toLower().toLatin1();
    if (!writesSuffix(QString::fromLatin1(format)))
    {
        BatchOutput::printError(
            QStringLiteral("cannot write %1: %2; the image formats are %3")
                .arg(request.picture,
                     format.isEmpty()
                         ? QStringLiteral("its name has no suffix to choose an image format by")
                         : QStringLiteral("no image format writes .%1 files")
                               .arg(QString::fromLatin1(format)),
                     writableSuffixes()));
        return 2;
    }
    if (!BatchSession::checkTarget(request.picture))
    {
        return 1;
    }
    if (!session.loadRenderers())
    {
        return 1;
    }
    RendererManager* manager = RendererManager::getInstance();
    RendererInterface* renderer = manager->getMainRenderer();
    if (renderer == nullptr)
    {
        BatchOutput::printError(QStringLiteral("the renderer %1 could not be made")
                                    .arg(manager->getMainRendererType()));
        return 1;
    }
    // Off screen: the picture is the frame buffer's, with or without a widget.
    renderer->setVisible(false);
    // A count of 0 leaves the renderer's own setting alone. A missing configuration or a refused
    // option only warns, and the drawing goes on.
    if (request.threads > 0 && (renderer->getRendererConfiguration() == nullptr ||
                                !renderer->getRendererConfiguration()->setOption(
                                    QStringLiteral("threads"), request.threads)))
    {
        BatchOutput::printWarning(QStringLiteral("the renderer %1 takes no thread count; "
                                                 "--threads is ignored")
                                      .arg(manager->getMainRendererType()));
    }
    // As the window's render widget reports its size: the frustum follows its shape.
    Configuration::getInstance()->setViewPortSize(request.size);

    BatchSession::ReadFile file;
    if (!session.read(request.files[0], request.samples, &file))
    {
        return 1;
    }
    Scene* scene = Scene::getInstance();
    // A request to fit overrides a stored camera; without a stored camera, framing is the only
    // choice.
    const bool frame = request.fit || !file.storesCamera;
    if (!frame)
    {
        // As the window opens a scene: its own camera, announced to the renderer.
        ViewFraming::fitClipPlanes();
        scene->setCameraPosition(scene->getCameraPosition(), true);
    }
    // The turn comes before the framing below, so that the objects are framed as they are seen
    // after it.
    if (request.turn)
    {
        turnView(request.azimuth, request.elevation);
    }
    // Finding nothing to frame is no failure: the empty picture is still written and the status
    // stays 0.
    if (frame && !ViewFraming::frameVisibleObjects(true))
    {
        BatchOutput::printWarning(
            QStringLiteral("%1 holds no surfels; the picture is empty").arg(request.files[0]));
    }
    // The frame must be drawn with the final camera before the image is fetched from the renderer.
    manager->handleRenderFrame();
    const QImage image = renderer->getRenderedImage();
    session.logStep("frame drawn");

    QString error;
    if (!writePicture(image, request.picture, format, &error))
    {
        BatchOutput::printError(QStringLiteral("cannot write %1: %2").arg(request.picture, error));
        return 1;
    }
    session.logStep("picture written");
    BatchOutput::printResult(QStringLiteral("Wrote %1 (%2x%3)\n")
                                 .arg(request.picture)
                                 .arg(image.width())
                                 .arg(image.height()));
    return 0;
}

} // namespace BatchRender
