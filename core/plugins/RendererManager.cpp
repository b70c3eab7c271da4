/*
 * Finds the renderer libraries below a directory, gives the three roles their type names and makes
 * a role's renderer when its getter first asks for it. initialize() must run before the getters,
 * because getRenderer() looks types up in the registry it fills. Viewing and light changes go to
 * the renderer that draws at the moment, main or preview; updateViewing() brings the one taking
 * over up to date when the preview is switched. Frame requests are gathered in framePending and
 * answered by one queued call. Renderers run code from the loaded libraries, so they are deleted
 * before the registry is cleared.
 */
#include "RendererManager.h"

#include <QDebug>
#include <QElapsedTimer>

#include "DirWalk.h"
#include "RendererInterface.h"
#include "RendererRegistry.h"
#include "SplashScreen.h"
#include "StatusBar.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"
#include "services/LogCategories.h"
#include "services/Transformer.h"

RendererManager* RendererManager::instance = nullptr;

namespace
{

// What a renderer walk fills in: the manager's list of types.
struct RendererTypes : UserDataInterface
{
    // Not owned: initialize() points it at availableRendererTypes, which outlives the walk.
    QStringList* types = nullptr;

    // Copies the pointer and not the list, so types found through a copy still land in the one
    // list.
    UserDataInterface* copy() const override { return new RendererTypes(*this); }
    UserDataInterface& operator=(const UserDataInterface& other) override
    {
        types = static_cast<const RendererTypes&>(other).types;
        return *this;
    }
};

} // namespace

// Registers every renderer library of one directory.
class RendererManager::DirWalk : public ::DirWalk
{
public:
    // Unsorted leaves the order of the files open. Where a directory holds several renderers, it
    // is not fixed which one comes first and so becomes the default type in initialize().
    explicit DirWalk(const QString& directory)
        : ::DirWalk(directory, QDir::Files | QDir::NoSymLinks, QDir::Unsorted)
    {
    }

protected:
    // A file that cannot be registered is logged and left out of the list; it does not make the
    // search fail.
    void applyFileMethod() override
    {
        QString type;
        if (!RendererRegistry::getInstance()->registerLibrary(getEntryPath(), &type))
        {
            qCDebug(lcPlugins).noquote() << QString::asprintf(
                "RendererDirWalk: applyFileMethod: File %s is not a valid renderer plugin, "
                "ignoring it.",
                getEntryName().toLatin1().constData());
            return;
        }
        // Appended after the registration, so a listed type can be found in the registry. The cast
        // relies on initialize() passing a RendererTypes to execute().
        static_cast<RendererTypes*>(getUserData())->types->append(type);
        SplashScreen::getInstance()->showText(QStringLiteral("Renderer %1 registered").arg(type));
    }

    ::DirWalk* createDirWalk(const QString& directory, QDir::Filters,
                             QDir::SortFlags) const override
    {
        // The filters and flags passed in are ignored, since the constructor sets its own. Plain
        // DirWalk means this nested class here, so a further directory gets the same
        // applyFileMethod().
        return new DirWalk(directory);
    }
};

RendererManager* RendererManager::getInstance()
{
    if (instance == nullptr)
    {
        // The pointer is set after the constructor has returned. Code that the constructor runs
        // must therefore not call getInstance(), or a second manager would be made.
        instance = new RendererManager();
    }
    return instance;
}

void RendererManager::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

RendererManager::RendererManager()
{
    // No renderer exists yet, so the handlers have to cope with a null one. Changes missed until
    // then are not lost: getRenderer() reads the current settings for a new main or preview
    // renderer.
    Configuration* c = Configuration::getInstance();
    connect(c, &Configuration::rendererPluginDirectoryChanged, this,
            &RendererManager::handleRendererPluginDirectoryChanged);
    connect(c, &Configuration::mainRendererTypeChanged, this,
            &RendererManager::handleMainRendererTypeChanged);
    connect(c, &Configuration::auxiliaryRendererTypeChanged, this,
            &RendererManager::handleAuxiliaryRendererTypeChanged);
    connect(c, &Configuration::previewRendererTypeChanged, this,
            &RendererManager::handlePreviewRendererTypeChanged);
    connect(c, &Configuration::viewPortSizeChanged, this,
            &RendererManager::handleViewPortSizeChanged);
    connect(c, &Configuration::viewFrustumChanged, this,
            &RendererManager::handleViewFrustumChanged);
    connect(c, &Configuration::lightDirectionChanged, this,
            &RendererManager::handleLightDirectionChanged);
    connect(c, &Configuration::previewRendererEnabled, this,
            &RendererManager::handlePreviewRendererEnabled);
    connect(c, &Configuration::mainShadingChanged, this,
            &RendererManager::handleMainShadingChanged);
    connect(c, &Configuration::auxiliaryShadingChanged, this,
            &RendererManager::handleAuxiliaryShadingChanged);
    connect(c, &Configuration::previewShadingChanged, this,
            &RendererManager::handlePreviewShadingChanged);
    Scene* scene = Scene::getInstance();
    connect(scene, &Scene::sceneMoved, this, &RendererManager::handleSceneMoved);
    connect(scene, &Scene::objectMoved, this, &RendererManager::handleObjectMoved);
    // Connected to requestFrame() and not to handleRenderFrame(), so several scene changes in one
    // round of events cost one frame.
    connect(scene, &Scene::renderFrame, this, &RendererManager::requestFrame);
}

RendererManager::~RendererManager()
{
    // This order matters: destroying the registry unloads the libraries, and the renderers'
    // destructors are code in them.
    deleteRenderers();
    RendererRegistry::destroyInstance();
}

void RendererManager::deleteRenderers()
{
    for (Role* role : {&main, &auxiliary, &preview})
    {
        delete role->renderer;
        role->renderer = nullptr;
    }
    // Counts up even when no role had a renderer, so a new number does not prove that one was
    // deleted.
    ++generation;
}

bool RendererManager::initialize(QString newDirectory, QWidget* newParent)
{
    parent = newParent;
    // The old renderers go first, because clear() unloads their code. Both steps come before the
    // search, so a failed search leaves the manager without renderers and with an empty registry.
    deleteRenderers();
    RendererRegistry::getInstance()->clear();
    availableRendererTypes.clear();

    RendererTypes data;
    data.types = &availableRendererTypes;
    const auto walk = [&data](const QString& path)
    {
        // The result is the number of types this walk added. The list keeps the order of the
        // walks, default, preview, then the directory itself, so the counts serve as offsets
        // below.
        const int before = static_cast<int>(data.types->size());
        DirWalk(path).execute(&data);
        return static_cast<int>(data.types->size()) - before;
    };
    const int d = walk(newDirectory + QStringLiteral("/default"));
    if (d > 0)
    {
        main.type = availableRendererTypes.first();
        main.typeChanged = true;
        emit mainRendererChanged();
    }
    const int p = walk(newDirectory + QStringLiteral("/preview"));
    if (p > 0)
    {
        // The preview types start right after the d default ones: with d = 2 and p = 1 the default
        // types have the indexes 0 and 1 and the preview type has index 2.
        preview.type = availableRendererTypes.at(d);
        preview.typeChanged = true;
        emit previewRendererChanged();
    }
    const int t = walk(newDirectory);
    if (availableRendererTypes.isEmpty())
    {
        return false;
    }
    // With nothing in default, a type of the directory itself is preferred to a preview type. For
    // d = 0, p = 2 and t = 3 the index is 2, just past the preview types; with t = 0 the first
    // preview type has to do.
    auxiliary.type =
        (d == 0 && t > 0) ? availableRendererTypes.at(d + p) : availableRendererTypes.first();
    auxiliary.typeChanged = true;
    emit auxiliaryRendererChanged();
    // The main role was left open above when default was empty. It now gets the same type as the
    // auxiliary role, since d + p equals p here.
    if (d == 0)
    {
        main.type = t > 0 ? availableRendererTypes.at(p) : availableRendererTypes.first();
        main.typeChanged = true;
        emit mainRendererChanged();
    }
    // Without a preview library the preview role shares the first type of the list, so all three
    // roles have a type when this returns true.
    if (p == 0)
    {
        preview.type = availableRendererTypes.first();
        preview.typeChanged = true;
        emit previewRendererChanged();
    }
    // Stored only on success, so after a failed search it still names the directory to go back to.
    directory = newDirectory;

    // The type signals come back to the manager's own setters, which ignore equal types.
    Configuration* c = Configuration::getInstance();
    c->setAvailableRendererTypes(availableRendererTypes);
    c->setMainRendererType(main.type);
    c->setAuxiliaryRendererType(auxiliary.type);
    c->setPreviewRendererType(preview.type);
    return true;
}

// Marks the role but leaves its old renderer in place. That one goes on drawing until the role's
// getter is called, because getCurrentRenderer() does not look at typeChanged.
void RendererManager::setType(Role& role, const QString& type, void (RendererManager::*changed)())
{
    if (type == role.type)
    {
        return;
    }
    role.type = type;
    role.typeChanged = true;
    emit(this->*changed)();
}

void RendererManager::setMainRendererType(QString type)
{
    setType(main, type, &RendererManager::mainRendererChanged);
}

void RendererManager::setAuxiliaryRendererType(QString type)
{
    setType(auxiliary, type, &RendererManager::auxiliaryRendererChanged);
}

void RendererManager::setPreviewRendererType(QString type)
{
    setType(preview, type, &RendererManager::previewRendererChanged);
}

// Reuses the role's renderer while its type is unchanged; otherwise deletes it and makes a new one
// from the registry entry. After a failure the renderer stays null, so the next call tries again.
// isMain tells main from preview; the auxiliary role is recognised by its address.
RendererInterface* RendererManager::getRenderer(Role& role, bool isMain)
{
    if (role.renderer != nullptr && !role.typeChanged)
    {
        return role.renderer;
    }
    delete role.renderer;
    role.renderer = nullptr;
    // One step covers the deletion and the renderer made below; a failed attempt counts as well.
    ++generation;
    const RendererRegistry::Entry* entry = RendererRegistry::getInstance()->find(role.type);
    if (entry == nullptr || !entry->valid)
    {
        return nullptr;
    }
    RendererInterface* renderer = entry->createRenderer();
    if (renderer == nullptr)
    {
        return nullptr;
    }
    Configuration* c = Configuration::getInstance();
    // The off-screen renderer gets no parent widget and none of the view settings below.
    if (&role == &auxiliary)
    {
        renderer->initialize(false, nullptr);
    }
    else
    {
        renderer->initialize(true, parent);
        renderer->setViewFrustum(c->getViewFrustum());
        renderer->setViewPortSize(c->getViewPortSize());
        if (isMain)
        {
            renderer->setTwoSidedNormalsEnabled(false);
        }
        renderer->setShadingEnabled(isMain ? c->isMainShadingEnabled()
                                           : c->isPreviewShadingEnabled());
        renderer->setLightDirection(c->getLightDirection());
        // The scene may have moved before this renderer existed, so it is given the present
        // transformation.
        float matrix[16];
        Scene::getInstance()->getTransformationMatrix(matrix);
        renderer->setSceneView(matrix);
    }
    // Stored after the set-up, so getCurrentRenderer() cannot hand out a half-prepared renderer in
    // between.
    role.renderer = renderer;
    role.typeChanged = false;
    return renderer;
}

RendererInterface* RendererManager::getMainRenderer()
{
    return getRenderer(main, true);
}

RendererInterface* RendererManager::getAuxiliaryRenderer()
{
    return getRenderer(auxiliary, false);
}

RendererInterface* RendererManager::getPreviewRenderer()
{
    return getRenderer(preview, false);
}

// Makes nothing: the result is null until the role's getter has been called, so a changed setting
// alone never creates a renderer.
RendererInterface* RendererManager::getCurrentRenderer() const
{
    return previewRendererEnabled_ ? preview.renderer : main.renderer;
}

// Shading is left out because the shading handlers write to their own role's renderer, whether it
// draws or not.
void RendererManager::updateViewing(RendererInterface* renderer)
{
    Configuration* c = Configuration::getInstance();
    renderer->setViewFrustum(c->getViewFrustum());
    renderer->setViewPortSize(c->getViewPortSize());
    renderer->setLightDirection(c->getLightDirection());
    float matrix[16];
    Scene::getInstance()->getTransformationMatrix(matrix);
    renderer->setSceneView(matrix);
}

void RendererManager::setPreviewRendererEnabled(bool enable, bool render)
{
    // Switched first, so that getCurrentRenderer() returns the renderer taking over. It missed the
    // changes sent to the other one and must catch up before it draws.
    previewRendererEnabled_ = enable;
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer != nullptr)
    {
        updateViewing(renderer);
    }
    if (render)
    {
        // Drawn at once instead of queued; this also answers a request that is still pending.
        handleRenderFrame();
    }
    emit previewRendererEnabled(enable);
}

void RendererManager::handlePreviewRendererEnabled(const bool enable)
{
    setPreviewRendererEnabled(enable, true);
}

void RendererManager::requestFrame()
{
    if (framePending)
    {
        return;
    }
    framePending = true;
    // Queued behind the input events already waiting, so that they all go into one frame.
    QMetaObject::invokeMethod(this, &RendererManager::renderPendingFrame, Qt::QueuedConnection);
}

void RendererManager::renderPendingFrame()
{
    // A direct handleRenderFrame() may have answered the request already; the queued call then
    // draws nothing.
    if (framePending)
    {
        handleRenderFrame();
    }
}

void RendererManager::handleRenderFrame()
{
    // Cleared before drawing, so a request made during the frame queues another one. It is cleared
    // without a renderer too, since a flag left set would make requestFrame() ignore all later
    // requests.
    framePending = false;
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    // Same test as in getCurrentRenderer(), so the time is booked on the role that draws.
    Role& role = previewRendererEnabled_ ? preview : main;
    QElapsedTimer clock;
    clock.start();
    renderer->renderFrame(10, true);
    role.frameTimes[role.ringPosition] = static_cast<float>(clock.elapsed()) * 0.001f;
    qCDebug(lcRender, "RendererManager: handleRenderFrame: %s frame in %lld ms",
            &role == &main ? "main" : "preview", static_cast<long long>(clock.elapsed()));
    // Slot 0 follows slot 24, so the newest time replaces the oldest.
    role.ringPosition = (role.ringPosition + 1) % frameTimeRingSize;
    // The times are in seconds. Once 25 frames of 40 ms are in the ring, the total is 1.0 and the
    // rate is 25 / 1.0 = 25 frames per second.
    float total = 0.0f;
    for (float time : role.frameTimes)
    {
        total += time;
    }
    // A zero total gives an infinite rate, which is what the display shows then.
    role.fps = static_cast<float>(frameTimeRingSize) / total;
    if (&role == &main)
    {
        emit mainRendererFPSChanged(role.fps);
    }
    else
    {
        emit previewRendererFPSChanged(role.fps);
    }
}

void RendererManager::handleSceneMoved(const float* matrix)
{
    // The transformer is told even without a renderer. No frame is requested here; the scene's
    // renderFrame signal is connected for that.
    Transformer::getSceneTransformer()->setSceneTransformationMatrix(matrix);
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer != nullptr)
    {
        renderer->setSceneView(matrix);
    }
}

void RendererManager::handleObjectMoved()
{
    Object* active = Scene::getInstance()->getActiveObject();
    // Without an active object the transformer keeps the last object matrix.
    if (active != nullptr)
    {
        float matrix[16];
        active->getTransformationMatrix(matrix);
        Transformer::getSceneTransformer()->setObjectTransformationMatrix(matrix);
    }
}

void RendererManager::handleViewPortSizeChanged(const QSize size)
{
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer == nullptr)
    {
        return;
    }
    Transformer* transformer = Transformer::getSceneTransformer();
    transformer->setViewPortSize(size);
    Configuration* c = Configuration::getInstance();
    MyGeomkit::viewFrustum frustum = c->getViewFrustum();
    // Cast before dividing: 800 by 600 gives 1.333, where integer division would give 1.
    frustum.aspectRatio = static_cast<float>(size.width()) / static_cast<float>(size.height());
    // Storing the adjusted frustum must not come back here as a frustum change.
    disconnect(c, &Configuration::viewFrustumChanged, this,
               &RendererManager::handleViewFrustumChanged);
    c->setViewFrustum(frustum);
    connect(c, &Configuration::viewFrustumChanged, this,
            &RendererManager::handleViewFrustumChanged);
    // handleViewFrustumChanged() was disconnected during the change, so the transformer and the
    // renderer are given the new frustum by hand.
    transformer->setViewFrustum(frustum);
    renderer->setViewPortSize(size);
    renderer->setViewFrustum(frustum);
    requestFrame();
}

void RendererManager::handleViewFrustumChanged(const MyGeomkit::ViewFrustum frustum)
{
    Transformer::getSceneTransformer()->setViewFrustum(frustum);
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer != nullptr)
    {
        renderer->setViewFrustum(frustum);
        requestFrame();
    }
}

void RendererManager::handleLightDirectionChanged(const Vector3D direction)
{
    RendererInterface* renderer = getCurrentRenderer();
    if (renderer != nullptr)
    {
        renderer->setLightDirection(direction);
        requestFrame();
    }
}

// Reaches the main renderer even while the preview draws. One that is made later reads the setting
// in getRenderer().
void RendererManager::handleMainShadingChanged(const bool enable)
{
    if (main.renderer != nullptr)
    {
        main.renderer->setShadingEnabled(enable);
    }
}

void RendererManager::handleAuxiliaryShadingChanged(const bool enable)
{
    if (auxiliary.renderer != nullptr)
    {
        auxiliary.renderer->setShadingEnabled(enable);
    }
}

void RendererManager::handlePreviewShadingChanged(const bool enable)
{
    if (preview.renderer != nullptr)
    {
        preview.renderer->setShadingEnabled(enable);
    }
}

void RendererManager::handleMainRendererTypeChanged(const QString type)
{
    setMainRendererType(type);
}

void RendererManager::handleAuxiliaryRendererTypeChanged(const QString type)
{
    setAuxiliaryRendererType(type);
}

void RendererManager::handlePreviewRendererTypeChanged(const QString type)
{
    setPreviewRendererType(type);
}

void RendererManager::handleRendererPluginDirectoryChanged(const QString newDirectory)
{
    const QString previous = directory;
    if (initialize(newDirectory, parent))
    {
        return;
    }
    qCDebug(lcPlugins).noquote() << QString::asprintf(
        "RendererManager: handleRendererPluginDirectoryChanged: NO RENDERER FOUND in %s!!",
        newDirectory.toLatin1().constData());
    // Ending the program here would lose an unsaved scene: keep the renderers we had.
    StatusBar::getInstance()->showMessage(
        QStringLiteral("No renderer found in %1; keeping the renderers of %2")
            .arg(newDirectory, previous),
        5000);
    Configuration* c = Configuration::getInstance();
    // With the slot still connected, writing the old directory back could call this handler again
    // from within itself.
    disconnect(c, &Configuration::rendererPluginDirectoryChanged, this,
               &RendererManager::handleRendererPluginDirectoryChanged);
    c->setRendererPluginDirectory(previous);
    connect(c, &Configuration::rendererPluginDirectoryChanged, this,
            &RendererManager::handleRendererPluginDirectoryChanged);
    // The failed search has emptied the registry and deleted the renderers, so the previous
    // directory is loaded afresh.
    initialize(previous, parent);
}
