/*
 * Checks the settings singleton: its defaults, the change signals its setters send, the treatment
 * of the light direction, and the return to defaults after the instance is destroyed. The tests
 * share the one global instance through a fixture, which fetches it before a test and destroys it
 * afterwards, so a test may change settings without affecting the next one. Setters are driven
 * from a table that pairs a signal with a call and a check of the stored value.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "services/Configuration.h"

// GoogleTest builds a new fixture object for each test, so the member initializer runs again after
// TearDown and fetches a fresh instance.
class ConfigurationTest : public ::testing::Test
{
protected:
    void TearDown() override { Configuration::destroyInstance(); }
    Configuration* configuration = Configuration::getInstance();
};

TEST_F(ConfigurationTest, StartsFromTheDefaults)
{
    EXPECT_EQ(configuration->getViewPortSize(), QSize(400, 400));
    EXPECT_EQ(configuration->getMinimumViewPortSize(), QSize(400, 400));
    const MyGeomkit::viewFrustum f = configuration->getViewFrustum();
    EXPECT_EQ(f.fieldOfView, 30);
    EXPECT_EQ(f.aspectRatio, 1);
    EXPECT_EQ(f.nearPlane, 10);
    EXPECT_EQ(f.farPlane, 100000);
    EXPECT_EQ(configuration->getLightDirection(), Vector3D(0, 0, -1));
    EXPECT_EQ(configuration->getUndoMemoryLimit(), 512);
    EXPECT_TRUE(configuration->isMainShadingEnabled());
    EXPECT_FALSE(configuration->isAuxiliaryShadingEnabled());
    EXPECT_TRUE(configuration->isPreviewShadingEnabled());
    EXPECT_FALSE(configuration->isPreviewRendererEnabled());
    EXPECT_TRUE(configuration->getMainRendererType().isEmpty());
    EXPECT_TRUE(configuration->getAuxiliaryRendererType().isEmpty());
    EXPECT_TRUE(configuration->getPreviewRendererType().isEmpty());
    EXPECT_TRUE(configuration->getAvailableRendererTypes().isEmpty());
    EXPECT_EQ(configuration->getPluginDirectory(), "Plugins");
    EXPECT_EQ(configuration->getRendererPluginDirectory(), "Renderers");
    EXPECT_EQ(configuration->getToolDirectory(), "Tools");
    EXPECT_EQ(configuration->getFileFormatPluginDirectory(), "FileFormatPlugins");
    EXPECT_EQ(configuration->getBrushDirectory(), "Brushes");
    EXPECT_EQ(configuration->getBitmapDirectory(), "Bitmaps");
    EXPECT_EQ(configuration->getDataDirectory(), "Models");
    const MyGeomkit::cameraPosition home = configuration->getHomePosition();
    for (int i = 0; i < 16; ++i)
    {
        // In a 4x4 matrix the diagonal sits at indices 0, 5, 10 and 15, the multiples of 5.
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(home.rotationMatrix[i], identity);
        // The scale and translation matrix is the identity except at index 14, which holds -1000
        // instead of 0.
        EXPECT_EQ(home.scaleTranslationMatrix[i], i == 14 ? -1000.0f : identity);
    }
}

// Every setter stores and announces, also when the value does not change.
TEST_F(ConfigurationTest, EverySetterEmitsEveryTime)
{
    // A local pointer lets the lambdas copy it directly instead of capturing this.
    Configuration* c = configuration;
    // One row per setter: the signal signature as text, a call that stores a value, and a check
    // through the getter. The values differ from the defaults, so a setter that stores nothing
    // fails the check; the frustum, for example, uses a field of view of 45 against the default
    // 30.
    struct Case
    {
        const char* signal;
        std::function<void()> set;
        std::function<bool()> stored;
    };
    MyGeomkit::viewFrustum frustum{45, 2, 1, 10};
    MyGeomkit::cameraPosition home = c->getHomePosition();
    // Has to happen before the table is built, because the lambdas copy home at the moment they
    // are created.
    home.scaleTranslationMatrix[14] = -5;
    const Case cases[] = {
        {SIGNAL(mainRendererTypeChanged(QString)), [=] { c->setMainRendererType("A"); },
         [=] { return c->getMainRendererType() == "A"; }},
        {SIGNAL(auxiliaryRendererTypeChanged(QString)), [=] { c->setAuxiliaryRendererType("B"); },
         [=] { return c->getAuxiliaryRendererType() == "B"; }},
        {SIGNAL(previewRendererTypeChanged(QString)), [=] { c->setPreviewRendererType("C"); },
         [=] { return c->getPreviewRendererType() == "C"; }},
        {SIGNAL(availableRendererTypesChanged(QStringList)),
         [=] {
             c->setAvailableRendererTypes({"A", "B"});
         },
         [=] {
             return c->getAvailableRendererTypes() == QStringList{"A", "B"};
         }},
        {SIGNAL(previewRendererEnabled(bool)), [=] { c->setPreviewRendererEnabled(true); },
         [=] { return c->isPreviewRendererEnabled(); }},
        {SIGNAL(viewPortSizeChanged(QSize)), [=] { c->setViewPortSize(QSize(640, 480)); },
         [=] { return c->getViewPortSize() == QSize(640, 480); }},
        {SIGNAL(viewFrustumChanged(MyGeomkit::ViewFrustum)), [=] { c->setViewFrustum(frustum); },
         [=] { return c->getViewFrustum().fieldOfView == 45; }},
        {SIGNAL(mainShadingChanged(bool)), [=] { c->setMainShadingEnabled(false); },
         [=] { return !c->isMainShadingEnabled(); }},
        {SIGNAL(auxiliaryShadingChanged(bool)), [=] { c->setAuxiliaryShadingEnabled(true); },
         [=] { return c->isAuxiliaryShadingEnabled(); }},
        {SIGNAL(previewShadingChanged(bool)), [=] { c->setPreviewShadingEnabled(false); },
         [=] { return !c->isPreviewShadingEnabled(); }},
        {SIGNAL(pluginDirectoryChanged(QString)), [=] { c->setPluginDirectory("p"); },
         [=] { return c->getPluginDirectory() == "p"; }},
        {SIGNAL(rendererPluginDirectoryChanged(QString)),
         [=] { c->setRendererPluginDirectory("r"); },
         [=] { return c->getRendererPluginDirectory() == "r"; }},
        {SIGNAL(toolDirectoryChanged(QString)), [=] { c->setToolDirectory("t"); },
         [=] { return c->getToolDirectory() == "t"; }},
        {SIGNAL(fileFormatPluginDirectoryChanged(QString)),
         [=] { c->setFileFormatPluginDirectory("f"); },
         [=] { return c->getFileFormatPluginDirectory() == "f"; }},
        {SIGNAL(brushDirectoryChanged(QString)), [=] { c->setBrushDirectory("b"); },
         [=] { return c->getBrushDirectory() == "b"; }},
        {SIGNAL(bitmapDirectoryChanged(QString)), [=] { c->setBitmapDirectory("m"); },
         [=] { return c->getBitmapDirectory() == "m"; }},
        {SIGNAL(dataDirectoryChanged(QString)), [=] { c->setDataDirectory("d"); },
         [=] { return c->getDataDirectory() == "d"; }},
        {SIGNAL(homePositionChanged(MyGeomkit::CameraPosition)), [=] { c->setHomePosition(home); },
         [=] { return c->getHomePosition().scaleTranslationMatrix[14] == -5; }},
        {SIGNAL(lightDirectionChanged(Vector3D)), [=] { c->setLightDirection(Vector3D(1, 0, 0)); },
         [=] { return c->getLightDirection() == Vector3D(1, 0, 0); }},
        {SIGNAL(undoMemoryLimitChanged(int)), [=] { c->setUndoMemoryLimit(64); },
         [=] { return c->getUndoMemoryLimit() == 64; }},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.signal);
        // A new spy for each row starts its count at zero.
        QSignalSpy spy(c, testCase.signal);
        // SIGNAL signatures are matched as text at run time, so a misspelt name or type appears
        // here as an invalid spy rather than as a compile error.
        ASSERT_TRUE(spy.isValid());
        testCase.set();
        // The second call passes the value already stored; a count of 2 shows that equal values
        // are announced too.
        testCase.set();
        EXPECT_EQ(spy.count(), 2);
        EXPECT_TRUE(testCase.stored());
    }
}

TEST_F(ConfigurationTest, LightDirectionIsNormalizedUnlessZero)
{
    QSignalSpy spy(configuration, &Configuration::lightDirectionChanged);
    // The length of (0, 3, 4) is 5, which gives (0, 0.6, 0.8); the signal must carry this scaled
    // vector, not the argument.
    configuration->setLightDirection(Vector3D(0, 3, 4));
    const Vector3D stored = configuration->getLightDirection();
    EXPECT_FLOAT_EQ(stored.y, 0.6f);
    EXPECT_FLOAT_EQ(stored.z, 0.8f);
    EXPECT_FLOAT_EQ(spy.at(0).at(0).value<Vector3D>().y, 0.6f);

    // A zero vector has no length to divide by, so it is stored and announced as given.
    configuration->setLightDirection(Vector3D(0, 0, 0));
    EXPECT_EQ(configuration->getLightDirection(), Vector3D(0, 0, 0));
    EXPECT_EQ(spy.at(1).at(0).value<Vector3D>(), Vector3D(0, 0, 0));
}

TEST_F(ConfigurationTest, ANewInstanceStartsAgainFromTheDefaults)
{
    configuration->setToolDirectory("elsewhere");
    // The fixture's pointer dangles from here on, so the new instance is fetched through
    // getInstance, and TearDown destroys that one.
    Configuration::destroyInstance();
    EXPECT_EQ(Configuration::getInstance()->getToolDirectory(), "Tools");
}
