/*
 * Feeds hand-made mouse events straight to a Lamp, then checks the light direction stored in the
 * Configuration and which renderer drew the frames. The press, drag and release helpers each
 * deliver one event and then ask the RendererManager for its pending frame, so frames can be
 * counted per event. The renderers log their calls in a property that takeCalls reads and empties.
 * The fixture gets the singletons when it is built and destroys them in TearDown, so no test
 * inherits settings from another. The cursor test runs without the fixture and depends on the
 * current directory instead.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include "Lamp.h"
#include "LightConfigurationWidget.h"
#include "RendererDirectory.h"
#include "model/Scene.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"

namespace
{

// Emptying the list after reading it makes the next count cover just the calls since this one.
// Tests also call it without using the result, to drop calls that are not under test.
QStringList takeCalls(RendererInterface* renderer)
{
    const QStringList calls = renderer->property("calls").toStringList();
    renderer->setProperty("calls", QStringList());
    return calls;
}

QMouseEvent mouseEvent(QEvent::Type type, QPointF position, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return QMouseEvent(type, position, position, button, buttons, modifiers);
}

void press(Lamp& lamp, QPointF position, Qt::MouseButton button = Qt::LeftButton)
{
    // The pressed button also fills the set of held buttons, as Qt reports it when no other button
    // is down.
    QMouseEvent event = mouseEvent(QEvent::MouseButtonPress, position, button, button);
    lamp.handleMousePressEvent(&event);
    // Frames are drawn once the event is handled, as the event loop does between events.
    RendererManager::getInstance()->renderPendingFrame();
}

void drag(Lamp& lamp, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          Qt::MouseButtons buttons = Qt::LeftButton)
{
    // A move has no causing button in Qt, so the held buttons alone tell a drag from a hover.
    QMouseEvent event = mouseEvent(QEvent::MouseMove, position, Qt::NoButton, buttons, modifiers);
    lamp.handleMouseMoveEvent(&event);
    RendererManager::getInstance()->renderPendingFrame();
}

void release(Lamp& lamp, QPointF position)
{
    // At a release the button that went up no longer counts as held, hence the empty set.
    QMouseEvent event =
        mouseEvent(QEvent::MouseButtonRelease, position, Qt::LeftButton, Qt::NoButton);
    lamp.handleMouseReleaseEvent(&event);
    RendererManager::getInstance()->renderPendingFrame();
}

} // namespace

// A main renderer A and a preview renderer B that record what they are asked to do, and a
// 400 × 300 viewport.
class LampTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager->initialize(directory.path(), &parent));
        main = manager->getMainRenderer();
        preview = manager->getPreviewRenderer();
        ASSERT_NE(main, nullptr);
        ASSERT_NE(preview, nullptr);
        // The tests tell who drew a frame by the separate call lists, which works only with two
        // distinct renderers.
        ASSERT_NE(main, preview);
        configuration->setViewPortSize(QSize(400, 300));
        // Initialising and resizing may already have logged calls; dropping them lets each test
        // count from zero.
        takeCalls(main);
        takeCalls(preview);
    }
    void TearDown() override
    {
        // The lamp and the parent widget are members of the fixture, so they are destroyed after
        // this, when the singletons are already gone.
        RendererManager::destroyInstance();
        Transformer::destroySceneTransformer();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    RendererDirectory directory{Layout{{"default", "A"}, {"preview", "B"}}};
    QWidget parent;
    // Google Test builds a new fixture for each test, so this fetches a fresh instance after the
    // previous TearDown destroyed the old one.
    RendererManager* manager = RendererManager::getInstance();
    Configuration* configuration = Configuration::getInstance();
    RendererInterface* main = nullptr;
    RendererInterface* preview = nullptr;
    Lamp lamp;
};

TEST_F(LampTest, ADragMovesTheLightWithThePreviewRendererAndTheReleaseRestoresTheMain)
{
    QSignalSpy light(configuration, &Configuration::lightDirectionChanged);
    press(lamp, {0, 150});
    EXPECT_TRUE(manager->isPreviewRendererEnabled());
    ASSERT_EQ(light.count(), 1);
    // x = 0 at half the height is the left edge of the 400 × 300 viewport, which maps to +x
    // because x is mirrored.
    EXPECT_EQ(configuration->getLightDirection(), Vector3D(1, 0, 0));

    drag(lamp, {200, 150});
    EXPECT_EQ(configuration->getLightDirection(), Vector3D(0, 0, -1));
    EXPECT_EQ(light.count(), 2);
    // Switching on for the drag renders nothing by itself; each light change renders once.
    EXPECT_EQ(takeCalls(preview).count(QStringLiteral("renderFrame(10)")), 2);
    EXPECT_TRUE(takeCalls(main).isEmpty());

    release(lamp, {200, 150});
    EXPECT_FALSE(manager->isPreviewRendererEnabled());
    // The release leaves the light alone, so this one frame comes from switching back to the main
    // renderer.
    EXPECT_EQ(takeCalls(main).count(QStringLiteral("renderFrame(10)")), 1);
    EXPECT_TRUE(takeCalls(preview).isEmpty());
    EXPECT_EQ(light.count(), 2);
}

TEST_F(LampTest, TheDragRendersWithTheRendererTheSettingsAndTheCheckBoxChoose)
{
    struct Case
    {
        bool checkBox;
        bool configuredPreview;
        bool previewDuringDrag;
    };
    // The preview draws during the drag if either flag is set: an unchecked box does not switch
    // off a preview that the settings ask for. After the release the configured value holds again.
    const Case cases[] = {
        {true, false, true},
        {false, false, false},
        {true, true, true},
        {false, true, true},
    };
    // The settings form does not exist until the tool has added its button to a tool bar.
    QToolBar toolBar;
    lamp.addButtonToToolBar(&toolBar);
    auto* form = static_cast<LightConfigurationWidget*>(lamp.getToolConfigurationWidget());
    ASSERT_NE(form, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "check box " << c.checkBox << ", configured preview "
                                        << c.configuredPreview);
        form->getPreviewRendererCheckBox()->setChecked(c.checkBox);
        configuration->setPreviewRendererEnabled(c.configuredPreview);
        takeCalls(main);
        takeCalls(preview);

        // Press and drag use different positions, and the press also differs from where the
        // previous case ended, so each event changes the light and the drawing renderer logs two
        // frames.
        press(lamp, {100, 50});
        drag(lamp, {120, 60});
        EXPECT_EQ(manager->isPreviewRendererEnabled(), c.previewDuringDrag);
        RendererInterface* drawing = c.previewDuringDrag ? preview : main;
        RendererInterface* idle = c.previewDuringDrag ? main : preview;
        EXPECT_EQ(takeCalls(drawing).count(QStringLiteral("renderFrame(10)")), 2);
        EXPECT_TRUE(takeCalls(idle).isEmpty());

        release(lamp, {120, 60});
        EXPECT_EQ(manager->isPreviewRendererEnabled(), c.configuredPreview);
    }
}

TEST_F(LampTest, OnlyTheLeftButtonAloneSetsTheLight)
{
    QSignalSpy light(configuration, &Configuration::lightDirectionChanged);
    press(lamp, {0, 150}, Qt::RightButton);
    EXPECT_EQ(light.count(), 0);
    // The right button still switches the preview renderer on, and the release off again.
    EXPECT_TRUE(manager->isPreviewRendererEnabled());
    release(lamp, {0, 150});
    EXPECT_FALSE(manager->isPreviewRendererEnabled());

    drag(lamp, {0, 150}, Qt::ShiftModifier);
    drag(lamp, {0, 150}, Qt::NoModifier, Qt::LeftButton | Qt::RightButton);
    drag(lamp, {0, 150}, Qt::NoModifier, Qt::NoButton);
    EXPECT_EQ(light.count(), 0);
    // The plain left drag sets the light even though no left press came before it, which shows
    // that the rejected moves above failed on their buttons or modifiers and not on a missing
    // press.
    drag(lamp, {0, 150});
    EXPECT_EQ(light.count(), 1);
}

TEST_F(LampTest, TheSettingsFormMirrorsTheCheckBox)
{
    EXPECT_EQ(lamp.getToolConfigurationWidget(), nullptr);
    QToolBar toolBar;
    QToolButton* button = lamp.addButtonToToolBar(&toolBar);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(lamp.getToolButton(), button);
    EXPECT_EQ(button->objectName(), QStringLiteral("Light Tool"));
    EXPECT_TRUE(button->isCheckable());
    auto* form = static_cast<LightConfigurationWidget*>(lamp.getToolConfigurationWidget());
    ASSERT_NE(form, nullptr);
    QCheckBox* checkBox = form->getPreviewRendererCheckBox();
    EXPECT_EQ(checkBox->text(), QStringLiteral("Use Preview Renderer"));
    EXPECT_TRUE(checkBox->isChecked());
    checkBox->setChecked(false);
    EXPECT_FALSE(lamp.isPreviewRendererUsed());
    checkBox->setChecked(true);
    EXPECT_TRUE(lamp.isPreviewRendererUsed());
}

TEST(LampCursor, IsThePictureWithItsHotSpotInTheCentreOrTheCrossWithoutIt)
{
    const QString before = QDir::currentPath();
    // The picture is looked up relative to the current directory, so that directory is set before
    // the Lamp is built.
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(TESSALY_RUNTIME_DIR)));
    {
        Lamp lamp;
        const QCursor* cursor = lamp.getToolCursor();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor);
        EXPECT_EQ(cursor->pixmap().size(), QSize(32, 32));
        EXPECT_EQ(cursor->hotSpot(), QPoint(16, 16));
    }
    // The picture is not found from the temporary directory, which brings out the fallback cursor.
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
    {
        Lamp lamp;
        ASSERT_NE(lamp.getToolCursor(), nullptr);
        EXPECT_EQ(lamp.getToolCursor()->shape(), Qt::CrossCursor);
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(before);
}
