/*
 * Checks which renderer types RendererManager gives to the main, preview and auxiliary roles, when
 * it makes the renderers, and which of them hears about changes. RendererDirectory provides
 * directories of renderers that log the calls they receive in a "calls" property, which the tests
 * read and reset. Changes enter through Configuration, Scene or the manager's own setters. A
 * requested frame is drawn later, either by the event loop or at once by renderPendingFrame(), so
 * the tests choose when drawing happens.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include "RendererDirectory.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"

namespace
{

// The log is a dynamic property, so it can be read through the interface without knowing the
// concrete class. A property that is not set converts to an empty list.
QStringList calls(RendererInterface* renderer)
{
    return renderer->property("calls").toStringList();
}

} // namespace

class RendererManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The manager goes first, while the scene and configuration whose changes it follows still
        // exist.
        RendererManager::destroyInstance();
        Transformer::destroySceneTransformer();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }
    // Renderer widgets become children of this one. As a member it outlives TearDown(), and so the
    // manager and its renderers.
    QWidget parent;
    RendererManager* manager = RendererManager::getInstance();
};

TEST_F(RendererManagerTest, RolesFollowWhereTheRenderersLie)
{
    struct Case
    {
        Layout layout;
        QString main, preview, auxiliary;
    };
    // A layout pairs a sub-directory with a renderer type, "" being the directory itself. The main
    // role prefers "default", then the directory itself, then "preview". The preview role prefers
    // "preview", then "default", then the directory itself. The auxiliary role equals the main one
    // throughout. With B in "preview" and C in the directory itself, main and auxiliary are C and
    // preview is B.
    const Case cases[] = {
        {{{"preview", "A"}}, "A", "A", "A"},
        {{{"", "B"}}, "B", "B", "B"},
        {{{"default", "A"}, {"", "B"}}, "A", "A", "A"},
        {{{"default", "A"}, {"preview", "B"}}, "A", "B", "A"},
        {{{"preview", "B"}, {"", "C"}}, "C", "B", "C"},
        {{{"default", "A"}, {"preview", "B"}, {"", "C"}}, "A", "B", "A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.main.toStdString() + c.preview.toStdString() + c.auxiliary.toStdString());
        RendererDirectory directory(c.layout);
        // The same manager is initialised again for each case, so a role left over from the
        // previous layout would show up as a mismatch.
        ASSERT_TRUE(manager->initialize(directory.path(), &parent));
        EXPECT_EQ(manager->getMainRendererType(), c.main);
        EXPECT_EQ(manager->getPreviewRendererType(), c.preview);
        EXPECT_EQ(manager->getAuxiliaryRendererType(), c.auxiliary);
        Configuration* configuration = Configuration::getInstance();
        EXPECT_EQ(configuration->getMainRendererType(), c.main);
        EXPECT_EQ(configuration->getPreviewRendererType(), c.preview);
        EXPECT_EQ(configuration->getAuxiliaryRendererType(), c.auxiliary);
        EXPECT_EQ(configuration->getAvailableRendererTypes(), manager->getAvailableRendererTypes());
        // The cast avoids comparing a signed Qt size with an unsigned standard one.
        EXPECT_EQ(manager->getAvailableRendererTypes().size(),
                  static_cast<qsizetype>(c.layout.size()));
        ASSERT_NE(manager->getMainRenderer(), nullptr);
        ASSERT_NE(manager->getAuxiliaryRenderer(), nullptr);
    }
}

TEST_F(RendererManagerTest, NoRendererLeavesTheSettingsAlone)
{
    RendererDirectory empty;
    empty.addGarbage("libNotARenderer.so");
    // No renderer has this type, so finding it unchanged afterwards shows that a failed
    // initialize() writes nothing back to the settings.
    Configuration::getInstance()->setMainRendererType("Before");
    EXPECT_FALSE(manager->initialize(empty.path(), &parent));
    EXPECT_FALSE(manager->initialize("/nonexistent/renderers", &parent));
    EXPECT_EQ(Configuration::getInstance()->getMainRendererType(), "Before");
    EXPECT_TRUE(manager->getAvailableRendererTypes().isEmpty());
}

TEST_F(RendererManagerTest, RenderersAreMadeLazilyAndSetUpForTheirRole)
{
    RendererDirectory directory(Layout{{"default", "A"}, {"", "B"}});
    directory.addGarbage("garbage.so");
    ASSERT_TRUE(manager->initialize(directory.path(), &parent));
    RendererInterface* main = manager->getMainRenderer();
    // The renderer is made by the first call and kept, so the second call returns the same object.
    EXPECT_EQ(manager->getMainRenderer(), main);
    EXPECT_EQ(calls(main), (QStringList{"initialize(visible)", "setViewFrustum", "setViewPortSize",
                                        "setTwoSidedNormalsEnabled", "setShadingEnabled(on)",
                                        "setLightDirection", "setSceneView"}));
    EXPECT_EQ(main->getRendererWidget()->parentWidget(), &parent);
    // All three roles use type A here, yet each has an object and a log of its own. The auxiliary
    // renderer is only initialised, hidden, and gets no view settings.
    EXPECT_EQ(calls(manager->getAuxiliaryRenderer()), QStringList{"initialize(hidden)"});
    EXPECT_EQ(calls(manager->getPreviewRenderer()),
              (QStringList{"initialize(visible)", "setViewFrustum", "setViewPortSize",
                           "setShadingEnabled(on)", "setLightDirection", "setSceneView"}));

    // The same type again changes nothing; another type makes a new renderer on demand.
    QSignalSpy changed(manager, &RendererManager::mainRendererChanged);
    manager->setMainRendererType("A");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(manager->getMainRenderer(), main);
    // Unlike the call above, this change goes through the settings, so the manager has to follow
    // Configuration as well as its own setter.
    Configuration::getInstance()->setMainRendererType("B");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(manager->getMainRendererType(), "B");
    RendererInterface* other = manager->getMainRenderer();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(calls(other).first(), "initialize(visible)");

    // An unknown type gives no renderer.
    manager->setPreviewRendererType("Unknown");
    // The setter accepts any name and the failure shows only when the renderer is requested, so
    // callers have to expect nullptr.
    EXPECT_EQ(manager->getPreviewRenderer(), nullptr);
}

TEST_F(RendererManagerTest, OnlyTheDrawingRendererHearsTheChanges)
{
    RendererDirectory directory(Layout{{"default", "A"}, {"preview", "B"}});
    ASSERT_TRUE(manager->initialize(directory.path(), &parent));
    RendererInterface* main = manager->getMainRenderer();
    RendererInterface* preview = manager->getPreviewRenderer();
    // Clearing the logs removes the set-up calls, so that what follows contains only reactions to
    // changes.
    main->setProperty("calls", QStringList());
    preview->setProperty("calls", QStringList());

    QSignalSpy enabled(manager, &RendererManager::previewRendererEnabled);
    Configuration::getInstance()->setPreviewRendererEnabled(true);
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_TRUE(manager->isPreviewRendererEnabled());
    // While it was not drawing, the preview may have missed changes. Enabling it therefore passes
    // on frustum, viewport, light and view before a frame is drawn, and that frame does not wait
    // for the event loop.
    EXPECT_EQ(calls(preview), (QStringList{"setViewFrustum", "setViewPortSize", "setLightDirection",
                                           "setSceneView", "renderFrame(10)"}));
    preview->setProperty("calls", QStringList());

    Scene::getInstance()->translate(0, 0, -5, true);
    // Drawing after each change keeps its frame apart; without this the four changes would merge
    // into one frame.
    manager->renderPendingFrame();
    Configuration::getInstance()->setViewFrustum({40, 1, 1, 100});
    manager->renderPendingFrame();
    Configuration::getInstance()->setViewPortSize(QSize(800, 400));
    manager->renderPendingFrame();
    Configuration::getInstance()->setLightDirection(Vector3D(1, 0, 0));
    manager->renderPendingFrame();
    EXPECT_TRUE(calls(main).isEmpty());
    // The main renderer hears nothing while the preview draws. A viewport change brings a frustum
    // call too, because 800 x 400 makes the aspect ratio 2, but both precede a single frame.
    EXPECT_EQ(calls(preview),
              (QStringList{"setSceneView", "renderFrame(10)", "setViewFrustum", "renderFrame(10)",
                           "setViewPortSize", "setViewFrustum", "renderFrame(10)",
                           "setLightDirection", "renderFrame(10)"}));
    // The viewport change set the aspect ratio without a second frustum round.
    EXPECT_FLOAT_EQ(preview->property("aspect").toFloat(), 2.0f);
    EXPECT_FLOAT_EQ(Configuration::getInstance()->getViewFrustum().aspectRatio, 2.0f);
    EXPECT_EQ(Transformer::getSceneTransformer()->getViewPortSize(), QSize(800, 400));

    Configuration::getInstance()->setPreviewRendererEnabled(false);
    // The logs are cleared after switching back, so whatever the switch itself caused is not
    // counted.
    preview->setProperty("calls", QStringList());
    main->setProperty("calls", QStringList());
    Scene::getInstance()->emitRenderFrameSignal();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(main), QStringList{"renderFrame(10)"});
    EXPECT_TRUE(calls(preview).isEmpty());
}

TEST_F(RendererManagerTest, RequestsWhileEventsWaitMakeOneFrame)
{
    RendererDirectory directory(Layout{{"", "A"}});
    ASSERT_TRUE(manager->initialize(directory.path(), &parent));
    RendererInterface* main = manager->getMainRenderer();
    main->setProperty("calls", QStringList());
    Scene* scene = Scene::getInstance();
    // Key presses that queued up while the last frame was drawn.
    for (int i = 0; i < 5; ++i)
    {
        scene->rotate(0.1f, 0, 1, 0, true);
    }
    // With the five rotations this makes six requests, and still one frame is expected.
    Configuration::getInstance()->setLightDirection(Vector3D(0, 1, 0));
    EXPECT_TRUE(manager->isFramePending());
    EXPECT_EQ(calls(main).count("renderFrame(10)"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(main).count("renderFrame(10)"), 1);
    EXPECT_FALSE(manager->isFramePending());
    // A second round of events must draw nothing, since the first one used up the merged request.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(main).count("renderFrame(10)"), 1);

    // Code that needs the picture at once draws it; the queued request then finds nothing to do.
    scene->rotate(0.1f, 0, 1, 0, true);
    manager->renderPendingFrame();
    EXPECT_EQ(calls(main).count("renderFrame(10)"), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(calls(main).count("renderFrame(10)"), 2);
}

TEST_F(RendererManagerTest, ShadingGoesToItsRoleOnly)
{
    RendererDirectory directory(Layout{{"default", "A"}, {"preview", "B"}});
    ASSERT_TRUE(manager->initialize(directory.path(), &parent));
    RendererInterface* main = manager->getMainRenderer();
    RendererInterface* preview = manager->getPreviewRenderer();
    main->setProperty("calls", QStringList());
    preview->setProperty("calls", QStringList());
    // The preview was not enabled in this test, yet its shading setting reaches it directly and
    // without a frame.
    Configuration::getInstance()->setPreviewShadingEnabled(false);
    EXPECT_TRUE(calls(main).isEmpty());
    EXPECT_EQ(calls(preview), QStringList{"setShadingEnabled(off)"});
}

TEST_F(RendererManagerTest, TheFirstFramesGiveAHighRate)
{
    RendererDirectory directory(Layout{{"", "A"}});
    ASSERT_TRUE(manager->initialize(directory.path(), &parent));
    manager->getMainRenderer();
    QSignalSpy fps(manager, &RendererManager::mainRendererFPSChanged);
    manager->handleRenderFrame();
    manager->handleRenderFrame();
    // Each frame reports a rate, so the second report is at index 1 and its first argument is the
    // value.
    ASSERT_EQ(fps.count(), 2);
    // The recording renderer takes no measurable time, and the ring starts with zeros.
    EXPECT_GT(fps.at(1).at(0).toFloat(), 1000.0f);
    EXPECT_EQ(manager->getMainRendererFPS(), fps.at(1).at(0).toFloat());
}

TEST_F(RendererManagerTest, ADirectoryWithoutRenderersIsRefusedAndTheOldOnesKept)
{
    RendererDirectory directory(Layout{{"default", "A"}});
    RendererDirectory empty;
    // The setting alone makes the manager initialise itself; this test never calls initialize().
    Configuration::getInstance()->setRendererPluginDirectory(directory.path());
    ASSERT_EQ(manager->getMainRendererType(), "A");
    QSignalSpy mainChanged(manager, &RendererManager::mainRendererChanged);

    Configuration::getInstance()->setRendererPluginDirectory(empty.path());
    // The refused path is also taken back from the settings, so Configuration and manager name the
    // same directory.
    EXPECT_EQ(Configuration::getInstance()->getRendererPluginDirectory(), directory.path());
    EXPECT_EQ(manager->getMainRendererType(), "A");
    // The signal comes although the type is still A, so listeners should fetch the renderer again.
    // The check sets a lower bound and does not fix how often it is sent.
    EXPECT_GE(mainChanged.count(), 1);
    EXPECT_NE(manager->getMainRenderer(), nullptr);
}
