/*
 * Checks the renderer through its public interface on tiny scenes whose pixels can be worked out
 * by hand. Most tests build a rig, put surfels facing the eye into an object, draw or update a
 * frame, and then read single pixels, coverage or surfel lists from the frame buffer. The scene is
 * a global singleton, so each test has to destroy it at its end; the rig does this in its
 * destructor. The later tests drive the configuration page and the widget, using signal spies to
 * count what is announced.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <cmath>
#include <memory>

#include "MatrixFunctions.h"
#include "Splatter.h"
#include "Surfel1.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"

namespace
{

const int n = 64;
const QRgb background = 0x8598B5;
// The two attribute sets behave differently here: a frame drawn with pickingFrame leaves a valid
// buffer that an unchanged second call reuses, while one drawn with ordinaryFrame leaves it
// invalid and is drawn each time.
const int ordinaryFrame = 10;
const int pickingFrame = 3;

// A renderer of n x n pixels on a scene of its own; the camera is the identity, so a surfel at
// (0, 0, -100) with the normal (0, 0, 1) faces the eye in the middle of the picture.
struct SplatterRig
{
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<Splatter> splatter;

    // With visible set, the renderer gets a parent widget to live in; otherwise it is initialised
    // with a null parent and has no widget.
    explicit SplatterRig(bool visible = false)
    {
        if (visible)
        {
            parent = std::make_unique<QWidget>();
        }
        splatter = std::make_unique<Splatter>();
        splatter->initialize(visible, parent.get());
        splatter->setViewPortSize(QSize(n, n));
        // Without shading a surfel's colour reaches the picture unchanged, so tests can compare
        // with the colour they passed in.
        splatter->setShadingEnabled(false);
        splatter->setViewFrustum({30.0f, 1.0f, 3.0f, 100000.0f});
    }
    // Members would be destroyed only after this body, so the resets are explicit: the renderer
    // goes first, then its parent widget, and the scene last.
    ~SplatterRig()
    {
        splatter.reset();
        parent.reset();
        Scene::destroyInstance();
    }
    SplatterRig(const SplatterRig&) = delete;
    SplatterRig& operator=(const SplatterRig&) = delete;

    // The property descriptor is set before any surfel is added. The object is handed to the scene
    // and the tests do not delete it; the returned pointer is usable until the rig is destroyed.
    Object* addObject(const char* name, bool makeActive)
    {
        Object* object = new Object(name);
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        Scene::getInstance()->addObject(object, makeActive, false);
        return object;
    }

    // The position is in the object's own coordinates. The specular colour is black, so highlights
    // add nothing to the expected colours.
    static SurfelInterface* addSurfel(Object* object, Vector3D position, QRgb colour, int flags = 0,
                                      float radius = 2.0f)
    {
        return object->getSurfelCollection()->addSurfel(
            position, Vector3D(0, 0, 1), Vector3D(), Vector3D(), radius, colour, 0xff000000u, flags,
            0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
    }

    FrameBufferInterface* frameBuffer() const { return splatter->getFrameBuffer(); }
    // Drops the alpha byte, so that results compare with plain constants such as background.
    QRgb colour(int x, int y) const { return frameBuffer()->getColor(x, y) & 0xffffffu; }
};

// The collection itself keeps the place of the iteration, since getNextSurfel takes no argument.
// Copying the pointers into a list first lets callers pass them on without depending on that
// place.
QVector<SurfelInterface*> allSurfels(Object* object)
{
    QVector<SurfelInterface*> surfels;
    SurfelCollection* collection = object->getSurfelCollection();
    for (SurfelInterface* s = collection->getFirstSurfel(); s; s = collection->getNextSurfel())
    {
        surfels.append(s);
    }
    return surfels;
}

} // namespace

TEST(SplatterDefaults, AfterInitialize)
{
    Splatter splatter;
    splatter.initialize(false, nullptr);
    EXPECT_FALSE(splatter.isVisible());
    EXPECT_TRUE(splatter.isInteractive());
    EXPECT_EQ(splatter.getRendererWidget(), nullptr);
    // (-1, -1) is Qt's default, invalid QSize: no viewport has been set yet.
    EXPECT_EQ(splatter.getViewPortSize(), QSize(-1, -1));
    const MyGeomkit::viewFrustum frustum = splatter.getViewFrustum();
    EXPECT_EQ(frustum.fieldOfView, 30.0f);
    EXPECT_EQ(frustum.aspectRatio, 1.0f);
    EXPECT_EQ(frustum.nearPlane, 3.0f);
    EXPECT_EQ(frustum.farPlane, 100000.0f);
    float low, high, depth;
    splatter.getBlendingThresholds(&low, &high, &depth);
    EXPECT_EQ(low, 0.4f);
    EXPECT_EQ(high, 2.0f);
    EXPECT_EQ(depth, 8.0f);
    EXPECT_TRUE(splatter.isShadingEnabled());
    EXPECT_TRUE(splatter.isSelectionVisualizationEnabled());
    EXPECT_FALSE(splatter.isTwoSidedNormalsEnabled());
    EXPECT_FALSE(splatter.isShadowsEnabled());
    EXPECT_EQ(splatter.getCutoffRadius(), 1.0f);
    EXPECT_EQ(splatter.getLightDirection(), Vector3D(0, 0, -1));
    EXPECT_FALSE(splatter.getFrameBuffer()->isValid());
    float view[16];
    splatter.getSceneView(view);
    // Elements 0 and 12 stand for the identity here: a scale of 1 and no shift in x.
    EXPECT_EQ(view[0], 1.0f);
    EXPECT_EQ(view[12], 0.0f);
    EXPECT_STREQ(splatter.metaObject()->className(), "Splatter");
    EXPECT_STREQ(splatter.getRendererConfiguration()->metaObject()->className(),
                 "SplatterConfiguration");
    Scene::destroyInstance();
}

// The values differ from the defaults checked above, and the viewport is resized only after they
// are set, so a resize that rebuilt the state with defaults would show.
TEST(SplatterSettings, ReachTheEngineAndSurviveANewViewportSize)
{
    SplatterRig rig;
    rig.splatter->setCutoffRadius(1.5f);
    rig.splatter->setBlendingThresholds(0.1f, 0.2f, 3.0f);
    rig.splatter->setTwoSidedNormalsEnabled(true);
    rig.splatter->setShadowsEnabled(true);
    rig.splatter->setViewPortSize(QSize(32, 16));
    EXPECT_EQ(rig.splatter->getViewPortSize(), QSize(32, 16));
    EXPECT_EQ(rig.splatter->getCutoffRadius(), 1.5f);
    float low, high, depth;
    rig.splatter->getBlendingThresholds(&low, &high, &depth);
    EXPECT_EQ(depth, 3.0f);
    EXPECT_TRUE(rig.splatter->isTwoSidedNormalsEnabled());
    EXPECT_TRUE(rig.splatter->isShadowsEnabled());
    // The selection display is on by default, so a single toggle must turn it off.
    rig.splatter->toggleSelectionVisualization();
    EXPECT_FALSE(rig.splatter->isSelectionVisualizationEnabled());
}

TEST(SplatterLight, IsNormalizedUnlessZero)
{
    struct Case
    {
        Vector3D given;
        Vector3D stored;
        QRgb centre; // with shading on, ka 0.5, kd 0.75, ks 0.25 and a black specular colour
    };
    // The expected centres are the colour times 0.25 + 0.75 * c, where c is the cosine between the
    // normal and the reversed light. Straight light gives 100; (0, 3, -4) has length 5 and becomes
    // (0, 0.6, -0.8), so c is 0.8 and 100 turns into 85; a zero light is kept as it is and leaves
    // 25.
    const Case cases[] = {{Vector3D(0, 0, -1), Vector3D(0, 0, -1), qRgb(100, 80, 60)},
                          {Vector3D(0, 0, -3), Vector3D(0, 0, -1), qRgb(100, 80, 60)},
                          {Vector3D(0, 3, -4), Vector3D(0, 0.6f, -0.8f), qRgb(85, 68, 51)},
                          {Vector3D(0, 0, 0), Vector3D(0, 0, 0), qRgb(25, 20, 15)}};
    for (const Case& c : cases)
    {
        SplatterRig rig;
        Object* object = rig.addObject("o", true);
        SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(100, 80, 60));
        rig.splatter->setShadingEnabled(true);
        rig.splatter->setLightDirection(c.given);
        const Vector3D stored = rig.splatter->getLightDirection();
        // Dividing by the length may round, hence the tolerance. The x component is zero in all
        // the cases and is not compared.
        EXPECT_NEAR(stored.y, c.stored.y, 1e-6f);
        EXPECT_NEAR(stored.z, c.stored.z, 1e-6f);
        rig.splatter->renderFrame(ordinaryFrame, true);
        EXPECT_EQ(rig.colour(n / 2, n / 2), c.centre & 0xffffff) << c.given.y << " " << c.given.z;
    }
}

// Each case draws with the first attribute set, makes one change, marks a pixel and draws with the
// second set. A surviving mark means that the cached picture was reused.
TEST(SplatterFrames, CachedAttributeSetsRenderOnceUntilSomethingChanges)
{
    struct Case
    {
        const char* name;
        int first;
        int second;
        std::function<void(SplatterRig&, Object*)> change;
        bool renderedAgain;
    };
    const auto nothing = [](SplatterRig&, Object*) {};
    const Case cases[] = {
        {"picking twice", pickingFrame, pickingFrame, nothing, false},
        {"ordinary twice", ordinaryFrame, ordinaryFrame, nothing, true},
        {"other attributes", pickingFrame, 14, nothing, true},
        {"object modified", pickingFrame, pickingFrame,
         [](SplatterRig&, Object*) { Scene::getInstance()->emitObjectModifiedSignal(false); },
         true},
        {"object moved", pickingFrame, pickingFrame,
         [](SplatterRig&, Object* o) { o->translate(0, 0, 1, true); }, true},
        {"scene view", pickingFrame, pickingFrame,
         [](SplatterRig& rig, Object*)
         {
             // The rig's view is already the identity, so this sets an equal matrix: the call
             // alone must discard the cached frame, whether or not the values differ.
             float view[16];
             MtrUnity4x4f(view);
             rig.splatter->setSceneView(view);
         },
         true},
        {"frustum", pickingFrame, pickingFrame,
         [](SplatterRig& rig, Object*) {
             // These are the values the rig has already set; setting them again must still lead to
             // a new drawing.
             rig.splatter->setViewFrustum({30, 1, 3, 100000});
         },
         true},
        {"viewport", pickingFrame, pickingFrame,
         [](SplatterRig& rig, Object*) { rig.splatter->setViewPortSize(QSize(n, n + 1)); }, true},
    };
    for (const Case& c : cases)
    {
        SplatterRig rig;
        Object* object = rig.addObject("o", true);
        SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(10, 20, 30));
        rig.splatter->renderFrame(c.first, true);
        EXPECT_EQ(rig.frameBuffer()->isValid(), c.first != ordinaryFrame) << c.name;
        c.change(rig, object);
        // A mark in a corner tells whether the next call drew the picture again.
        rig.frameBuffer()->setColor(0, 0, 0x123456);
        rig.splatter->renderFrame(c.second, true);
        EXPECT_EQ(rig.colour(0, 0), c.renderedAgain ? background : 0x123456u) << c.name;
        EXPECT_EQ(rig.colour(n / 2, n / 2), qRgb(10, 20, 30) & 0xffffffu) << c.name;
    }
}

// With no object in the scene the picture gets a colour of its own instead of background, and even
// pickingFrame leaves nothing that could be reused.
TEST(SplatterFrames, EmptySceneFillsTheImageAndLeavesTheBufferInvalid)
{
    SplatterRig rig;
    rig.splatter->renderFrame(pickingFrame, true);
    EXPECT_FALSE(rig.frameBuffer()->isValid());
    for (int y = 0; y < n; y += 7)
    {
        for (int x = 0; x < n; x += 5)
        {
            ASSERT_EQ(rig.colour(x, y), 0x55u);
        }
    }
    // The image is read directly here, so the expected value includes the opaque alpha byte that
    // colour() removes.
    EXPECT_EQ(rig.splatter->getRenderedImage().pixel(3, 3), 0xff000055u);
}

TEST(SplatterFrames, OnlyTheActiveObjectGetsListsAndTheSelectionTint)
{
    for (bool allObjects : {true, false})
    {
        SplatterRig rig;
        const int selected = SurfelInterface::SELECTED | SurfelInterface::SELECTION_1;
        // Both objects are added as active, so the second takes that role from the first. They
        // share colour and flags, which leaves the active state as the only cause of a difference.
        Object* other = rig.addObject("other", true);
        SplatterRig::addSurfel(other, Vector3D(-8, 0, -100), qRgb(100, 40, 200), selected);
        Object* active = rig.addObject("active", true);
        SurfelInterface* activeSurfel =
            SplatterRig::addSurfel(active, Vector3D(8, 0, -100), qRgb(100, 40, 200), selected);
        rig.splatter->renderFrame(pickingFrame | FrameBufferInterface::PIXEL_OBJECT, allObjects);

        // The object at -8 is drawn left of the middle, the active one right of it.
        const int left = n / 2 - 10;
        // At distance 100 half the picture spans 100 * tan(15 degrees) = 26.8 units over 32
        // pixels, so 8 units are about 9.55 pixels. That puts the centres at 41.55 and 22.45, in
        // pixels 41 (n / 2 + 9) and 22 (n / 2 - 10).
        const int right = n / 2 + 9;
        const QVector<SurfelInterface*>* list = nullptr;
        unsigned int count = 0;
        rig.frameBuffer()->getVisibleSurfels(right, n / 2, &list, &count);
        // Must stop the test on failure, since the next line reads the first entry of the list.
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(list->at(0), activeSurfel);
        // The tint halves the channels and adds 122 to red: (100, 40, 200) becomes (50 + 122, 20,
        // 100).
        EXPECT_EQ(rig.colour(right, n / 2), qRgb(172, 20, 100) & 0xffffffu);
        EXPECT_EQ(rig.frameBuffer()->getObjectAtPixel(right, n / 2), active);

        rig.frameBuffer()->getVisibleSurfels(left, n / 2, &list, &count);
        // The other object gets no list even where it is drawn; allObjects decides only whether
        // its pixels appear.
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(rig.frameBuffer()->isPixelCovered(left, n / 2), allObjects);
        EXPECT_EQ(rig.colour(left, n / 2),
                  allObjects ? (qRgb(100, 40, 200) & 0xffffffu) : background);
        EXPECT_TRUE(rig.splatter->isSelectionVisualizationEnabled());
    }
}

// The surfel sits at its object's origin, so its place in the picture comes only from the object's
// position and the scene view.
TEST(SplatterFrames, ObjectAndSceneTransformationsPlaceTheSurfels)
{
    struct Case
    {
        Vector3D objectPosition;
        float sceneShiftX;
        int coveredX;
        bool drawn;
    };
    // A shift of 8 units moves the centre by about 9.55 pixels, whether the object or the scene is
    // moved: from 32 to 41.55 or to 22.45.
    const Case cases[] = {{Vector3D(0, 0, -100), 0, n / 2, true},
                          {Vector3D(8, 0, -100), 0, n / 2 + 9, true},
                          {Vector3D(0, 0, -100), -8, n / 2 - 10, true},
                          {Vector3D(0, 0, 100), 0, n / 2, false}}; // behind the eye
    for (const Case& c : cases)
    {
        SplatterRig rig;
        Object* object = rig.addObject("o", true);
        SplatterRig::addSurfel(object, Vector3D(0, 0, 0), qRgb(1, 2, 3));
        object->setPosition(c.objectPosition, false);
        float view[16];
        MtrUnity4x4f(view);
        // Element 12 holds the x translation of the 4x4 matrix.
        view[12] = c.sceneShiftX;
        rig.splatter->setSceneView(view);
        rig.splatter->renderFrame(ordinaryFrame, true);
        EXPECT_EQ(rig.frameBuffer()->isPixelCovered(c.coveredX, n / 2), c.drawn)
            << c.objectPosition.x << " " << c.sceneShiftX;
    }
}

// The three surfels overlap, so their pixels hold sums of several contributions. Taking all of
// them out must give exactly the cleared state, with no rounding left over in colour or coverage.
TEST(SplatterUpdates, SubtractingEveryAddedSurfelRestoresTheClearedFrame)
{
    SplatterRig rig;
    Object* object = rig.addObject("o", true);
    SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(200, 10, 10));
    SplatterRig::addSurfel(object, Vector3D(0.5f, 0.3f, -100), qRgb(10, 200, 10));
    SplatterRig::addSurfel(object, Vector3D(-0.5f, 0.2f, -99.5f), qRgb(10, 10, 200));
    rig.splatter->setShadingEnabled(true);
    rig.splatter->renderFrame(pickingFrame, true);
    const QVector<SurfelInterface*> surfels = allSurfels(object);
    // Uses the same attributes as the frame it updates, and the buffer is expected to stay valid
    // afterwards.
    rig.splatter->subtractFromFrame(&surfels, surfels.size(), pickingFrame, true);
    for (int y = 0; y < n; ++y)
    {
        for (int x = 0; x < n; ++x)
        {
            ASSERT_FALSE(rig.frameBuffer()->isPixelCovered(x, y)) << x << ", " << y;
            ASSERT_EQ(rig.colour(x, y), background);
        }
    }
    EXPECT_TRUE(rig.frameBuffer()->isValid());

    // Adding them again gives the whole frame back.
    rig.splatter->addToFrame(&surfels, surfels.size(), pickingFrame, true);
    const QImage added = rig.splatter->getRenderedImage();
    // An ordinary frame is not served from the cache, so this really draws anew; with pickingFrame
    // the comparison could be between a picture and itself.
    rig.splatter->renderFrame(ordinaryFrame, true);
    EXPECT_EQ(added, rig.splatter->getRenderedImage());
}

TEST(SplatterUpdates, AddingTouchesOnlyTheRectangleOfItsSplats)
{
    SplatterRig rig;
    Object* object = rig.addObject("o", true);
    rig.splatter->renderFrame(ordinaryFrame, true);
    // Lies outside the splat drawn below. If addToFrame cleared or rewrote the whole picture, the
    // mark would be lost.
    rig.frameBuffer()->setColor(0, 0, 0x123456);
    QVector<SurfelInterface*> surfels;
    // The surfels are created after the frame was drawn, so only addToFrame can bring them into
    // the picture.
    surfels.append(SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(10, 20, 30)));
    surfels.append(SplatterRig::addSurfel(object, Vector3D(50, 0, -100), qRgb(10, 20, 30)));
    rig.splatter->addToFrame(&surfels, 1, ordinaryFrame, false);
    EXPECT_EQ(rig.colour(0, 0), 0x123456u);
    EXPECT_EQ(rig.colour(n / 2, n / 2), qRgb(10, 20, 30) & 0xffffffu);
    // Only the first count surfels are drawn.
    EXPECT_FALSE(rig.frameBuffer()->isPixelCovered(n - 2, n / 2));
    EXPECT_EQ(rig.frameBuffer()->getObjectAtPixel(n / 2, n / 2), object);
}

TEST(SplatterConfiguration, PageShowsTheSettingsAndApplyTakesThem)
{
    SplatterRig rig;
    // Declared after the rig, so it is destroyed first and takes the page, its child, along while
    // the renderer still exists.
    QWidget dialog;
    auto* configuration =
        static_cast<SplatterConfiguration*>(rig.splatter->getRendererConfiguration());
    // Set before the page exists, so the text checked below shows that a new page starts from the
    // current settings and not from the defaults.
    rig.splatter->setCutoffRadius(1.25f);
    QWidget* page = configuration->createConfigurationWidget(&dialog);
    EXPECT_EQ(page->parent(), &dialog);
    EXPECT_STREQ(page->metaObject()->className(), "SplatterConfigurationWidget");
    EXPECT_EQ(page->objectName(), "SplatterConfigurationWidget");
    EXPECT_EQ(page->windowTitle(), "SplatterConfigurationWidget");
    EXPECT_EQ(page->size(), QSize(564, 480));
    EXPECT_EQ(page->findChild<QGroupBox*>("GroupBox2")->title(), "Splatter Settings");
    EXPECT_EQ(page->findChild<QLabel*>("TextLabel1")->text(), "Cutoff Radius:");
    auto* lineEdit = page->findChild<QLineEdit*>("cutOffRadiusLineEdit");
    auto* twoSided = page->findChild<QCheckBox*>("twoSidedNormalsCheckBox");
    auto* shadows = page->findChild<QCheckBox*>("shadowsCheckBox");
    EXPECT_EQ(lineEdit->text(), "1.25");
    EXPECT_EQ(twoSided->text(), "Use two sided normals");
    EXPECT_FALSE(twoSided->isChecked());
    EXPECT_EQ(shadows->text(), "Shadows");
    EXPECT_FALSE(shadows->isEnabled());

    rig.splatter->setCutoffRadius(0.1234567f);
    // The text has six significant digits, so 0.1234567 appears as 0.123457. The open page follows
    // changes made directly on the renderer.
    EXPECT_EQ(lineEdit->text(), "0.123457");
    rig.splatter->setTwoSidedNormalsEnabled(true);
    EXPECT_TRUE(twoSided->isChecked());

    // The spies start only now, so that the setter calls above are not counted.
    QSignalSpy radiusSpy(configuration, &SplatterConfiguration::cutOffRadiusChanged);
    QSignalSpy twoSidedSpy(configuration, &SplatterConfiguration::twoSidedNormalsChanged);
    QSignalSpy appliedSpy(configuration, &SplatterConfiguration::configurationApplied);
    lineEdit->setText("2.5");
    twoSided->setChecked(false);
    configuration->apply();
    // Stops on failure, because the next line reads the arguments of the first signal.
    ASSERT_EQ(radiusSpy.count(), 1);
    EXPECT_EQ(radiusSpy.at(0).at(0).toFloat(), 2.5f);
    EXPECT_EQ(twoSidedSpy.count(), 1);
    EXPECT_EQ(appliedSpy.count(), 1);
    EXPECT_EQ(rig.splatter->getCutoffRadius(), 2.5f);
    EXPECT_FALSE(rig.splatter->isTwoSidedNormalsEnabled());

    // Unchanged values announce nothing but the application.
    configuration->apply();
    // The spies keep running totals: the two change signals stay at one while the application
    // signal rises to two.
    EXPECT_EQ(radiusSpy.count(), 1);
    EXPECT_EQ(twoSidedSpy.count(), 1);
    EXPECT_EQ(appliedSpy.count(), 2);
}

// Rejected text is replaced by the radius in force, the default 1, and announces no change of
// radius. The application itself still takes place and is announced.
TEST(SplatterConfiguration, TextThatIsNoNumberRestoresTheStoredRadius)
{
    SplatterRig rig;
    QWidget dialog;
    auto* configuration =
        static_cast<SplatterConfiguration*>(rig.splatter->getRendererConfiguration());
    QWidget* page = configuration->createConfigurationWidget(&dialog);
    auto* lineEdit = page->findChild<QLineEdit*>("cutOffRadiusLineEdit");
    QSignalSpy radiusSpy(configuration, &SplatterConfiguration::cutOffRadiusChanged);
    QSignalSpy appliedSpy(configuration, &SplatterConfiguration::configurationApplied);
    lineEdit->setText("abc");
    configuration->apply();
    EXPECT_EQ(lineEdit->text(), "1");
    EXPECT_EQ(radiusSpy.count(), 0);
    EXPECT_EQ(appliedSpy.count(), 1);
    EXPECT_EQ(rig.splatter->getCutoffRadius(), 1.0f);
}

TEST(SplatterConfiguration, ApplyingRendersAgainOnlyWithAWidget)
{
    for (bool visible : {false, true})
    {
        SplatterRig rig(visible);
        Object* object = rig.addObject("o", true);
        SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(10, 20, 30));
        // No renderFrame is called here, so a covered middle pixel can only come from a drawing
        // started by apply.
        rig.splatter->getRendererConfiguration()->apply();
        EXPECT_EQ(rig.frameBuffer()->isPixelCovered(n / 2, n / 2), visible);
    }
}

TEST(SplatterWidgets, OnlyTheWidgetOfInitializeForwardsItsRepaints)
{
    SplatterRig rig(true);
    Object* object = rig.addObject("o", true);
    SplatterRig::addSurfel(object, Vector3D(0, 0, -100), qRgb(10, 20, 30));
    QSignalSpy repainted(rig.splatter.get(), &RendererInterface::rendererWidgetRepainted);
    // Qt paints only widgets that are shown, and the renderer's widget becomes visible through its
    // parent.
    rig.parent->show();
    ASSERT_TRUE(rig.splatter->isVisible());
    EXPECT_EQ(rig.splatter->getRendererWidget()->parent(), rig.parent.get());
    EXPECT_EQ(rig.splatter->getRendererWidget()->objectName(), "SplatterWidget");
    EXPECT_EQ(rig.splatter->getViewPortSize(), QSize(n, n));
    rig.splatter->renderFrame(ordinaryFrame, true);
    // The count includes whatever showing the parent caused: exactly one repaint is forwarded by
    // now.
    EXPECT_EQ(repainted.count(), 1);

    rig.splatter->setVisible(false);
    EXPECT_FALSE(rig.splatter->isVisible());
    EXPECT_EQ(rig.splatter->getRendererWidget(), nullptr);
    // Hiding dropped the widget, as the null pointer above shows, so this makes a new one. The
    // test has to size and show it itself before drawing.
    rig.splatter->setVisible(true);
    ASSERT_TRUE(rig.splatter->isVisible());
    rig.splatter->getRendererWidget()->resize(n, n);
    rig.splatter->getRendererWidget()->show();
    rig.splatter->renderFrame(ordinaryFrame, true);
    // Still one: the frame drawn with the new widget is not forwarded, since only the widget made
    // by initialize is connected to the signal.
    EXPECT_EQ(repainted.count(), 1);
}

// Apply writes the state of the page's boxes back to the renderer. A page that opened with cleared
// boxes would therefore switch off both flags without the user touching them.
TEST(SplatterConfiguration, PageShowsTheFlagsSoThatApplyingItUnchangedKeepsThem)
{
    SplatterRig rig;
    // Both flags are off by default, so they are turned on before the page is created.
    rig.splatter->setTwoSidedNormalsEnabled(true);
    rig.splatter->setShadowsEnabled(true);
    QWidget dialog;
    RendererConfigurationInterface* configuration = rig.splatter->getRendererConfiguration();
    QWidget* page = configuration->createConfigurationWidget(&dialog);
    EXPECT_TRUE(page->findChild<QCheckBox*>("twoSidedNormalsCheckBox")->isChecked());
    EXPECT_TRUE(page->findChild<QCheckBox*>("shadowsCheckBox")->isChecked());
    configuration->apply();
    EXPECT_TRUE(rig.splatter->isTwoSidedNormalsEnabled());
    EXPECT_TRUE(rig.splatter->isShadowsEnabled());
}
