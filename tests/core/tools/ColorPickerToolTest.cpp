/*
 * Drives the colour picker tool on a small picture from the real renderer, both by direct calls
 * and by key and mouse events. A pick reads the list of surfels seen at a pixel, averages their
 * diffuse colours and, on mouse events, stores the result in a colour chooser owned by the
 * fixture. If the last frame lacks those lists, it is rendered again. The tests place overlapping
 * surfels at the origin, so the middle pixel sees them together while the corners stay empty. One
 * test also follows a key sequence that draws a picture on the widget's overlay.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include "Surfel1.h"
#include "ToolFixture.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RenderOverlay.h"
#include "plugins/RendererInterface.h"
#include "resources/ColorChooserTool.h"
#include "resources/CoreResourceTools.h"
#include "services/Configuration.h"
#include "tools/ColorPickerTool.h"
#include "tools/CoreTools.h"
#include "tools/DefaultMouseHandler.h"
#include "tools/ToolManager.h"

namespace
{

const int n = 64;
const QPoint centre(n / 2, n / 2);

// The real renderer on a picture of n x n pixels. The camera looks at the origin from 1000
// units away; surfels there face it and cover the middle of the picture.
class ColorPickerTest : public ToolTest
{
protected:
    // The picture size and the chooser are in place before the tools start.
    void SetUp() override
    {
        Configuration::getInstance()->setViewPortSize(QSize(n, n));
        CoreResourceTools::getInstance()->setColorChooserTool(&chooser);
        startTools(QStringList(), true);
    }
    // The base fixture takes the tools down first, while the resources they were started with
    // still exist.
    void TearDown() override
    {
        ToolTest::TearDown();
        CoreResourceTools::destroyInstance();
    }

    // Replaces the scene by one object whose surfels share position, normal and size, so the
    // middle pixel lists each of them. Only the diffuse colour differs.
    static void addSurfels(const QVector<QRgb>& colours)
    {
        Scene::getInstance()->reset(true, false);
        Object* object = new Object("o");
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        for (QRgb colour : colours)
        {
            object->getSurfelCollection()->addSurfel(
                Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(), Vector3D(), 80.0f, colour,
                0xff000000u, 0, 0.5f, 0.75f, 0.25f, 0.0f, {0.0f, 0.0f}, false);
        }
        Scene::getInstance()->addObject(object, true, true);
    }

    static ColorPickerTool* picker() { return CoreTools::getInstance()->getColorPickerTool(); }

    // CoreResourceTools holds the address of this member; TearDown destroys that instance before
    // the member itself goes away.
    ColorChooserTool chooser;
};

// A render widget waits a little after a resize before it shows frames again; this ends the
// wait at once by firing its pending single-shot timer.
void settleResize(QWidget* widget)
{
    for (QTimer* timer : widget->findChildren<QTimer*>())
    {
        // Only a pending single shot is the resize delay looked for; repeating or idle timers are
        // left alone.
        if (timer->isSingleShot() && timer->isActive())
        {
            // Stopped first, or it would fire a second time once events are processed.
            timer->stop();
            // The direct connection runs the connected slots before the call returns, so the
            // widget has settled when this function ends.
            QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
        }
    }
}

// The picture the hidden key sequence shows fills the widget with this colour.
const QRgb pictureBackground = qRgb(40, 60, 90);

} // namespace

TEST_F(ColorPickerTest, AveragesTheDiffuseColoursOfTheSurfelsSeenAtThePixel)
{
    struct Case
    {
        QVector<QRgb> colours;
        QRgb expected;
    };
    // Each channel rounds half up on its own, alpha included.
    const Case cases[] = {
        {{0xFF000000, 0xFF010101}, 0xFF010101},
        {{0xFF102030, 0xFF203040, 0xFF304050}, 0xFF203040},
        {{0x80FF0000, 0xFF00FF00}, 0xC0808000},
        {{0xFFFEDCBA}, 0xFFFEDCBA},
    };
    for (const Case& c : cases)
    {
        addSurfels(c.colours);
        // In the third case alpha is (128 + 255) / 2 = 191.5 and red is 127.5, which round up to
        // 0xC0 and 0x80. Both pick methods must give the same colour, as they differ only in where
        // it goes.
        EXPECT_EQ(picker()->pickFGColor(centre.x(), centre.y()), c.expected) << c.colours.size();
        EXPECT_EQ(picker()->pickBGColor(centre.x(), centre.y()), c.expected) << c.colours.size();
    }
}

TEST_F(ColorPickerTest, WhereNoSurfelIsSeenThePickIsOpaqueBlack)
{
    addSurfels({0xFF808080});
    // The corner (0, 0) is inside the picture but uncovered; the other four points are just past
    // one edge each, -1 and n being the first invalid coordinates.
    for (QPoint p : {QPoint(0, 0), QPoint(-1, 10), QPoint(10, -1), QPoint(n, 10), QPoint(10, n)})
    {
        EXPECT_EQ(picker()->pickFGColor(p.x(), p.y()), 0xFF000000u) << p.x() << "," << p.y();
    }
    // Shows that the surfel is there to be seen, so the black results above don't come from an
    // empty picture.
    EXPECT_EQ(picker()->pickFGColor(centre.x(), centre.y()), 0xFF808080u);
}

TEST_F(ColorPickerTest, AFrameWithoutSurfelListsIsRenderedAgainForThePick)
{
    addSurfels({0xFF204060, 0xFF406080});
    // Another tool asked for a cached picture without the per-pixel lists.
    RendererInterface* renderer = mainRenderer();
    renderer->renderFrame(FrameBufferInterface::COLOR, true);
    ASSERT_TRUE(renderer->getFrameBuffer()->isValid());
    // The frame is valid and yet has no surfel lists, so validity alone must not satisfy the
    // picker.
    ASSERT_EQ(renderer->getFrameBuffer()->getAttributes() & FrameBufferInterface::VISIBLE_SURFELS,
              0);
    // The average per channel is 0x30 from 0x20 and 0x40, 0x50 from 0x40 and 0x60, and 0x70 from
    // 0x60 and 0x80.
    EXPECT_EQ(picker()->pickFGColor(centre.x(), centre.y()), 0xFF305070u);
    EXPECT_NE(renderer->getFrameBuffer()->getAttributes() & FrameBufferInterface::VISIBLE_SURFELS,
              0);
}

TEST_F(ColorPickerTest, TheHiddenKeySequenceShowsThePicture)
{
    addSurfels({0xFF808080});
    QWidget* widget = mainRenderer()->getRendererWidget();
    ASSERT_NE(RenderOverlay::of(widget), nullptr);
    rendererParent->resize(n, n);
    widget->resize(n, n);
    rendererParent->show();
    // Shown, the widget takes its size and, until the resize settles, shows a scaled copy of
    // the last frame without anything drawn over it. It settles here and now, not after the
    // widget's delay.
    QSignalSpy resized(Configuration::getInstance(), &Configuration::viewPortSizeChanged);
    settleResize(widget);
    // Exactly one size change must arrive; the spy was created before the timer fired so as not to
    // miss it.
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized.at(0).at(0).toSize(), QSize(n, n));
    key(Qt::Key_C);
    ASSERT_EQ(currentTool(), picker());

    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::AltModifier;
    struct Case
    {
        const char* name;
        QVector<QPair<int, Qt::KeyboardModifiers>> keys;
        bool shown;
    };
    // The rows run in order on the same tool, and progress in the sequence may carry over from one
    // to the next. The last row depends on this: its lone Y follows a row that completed the
    // sequence.
    const Case cases[] = {
        {"T, L, Y with Control+Alt",
         {{Qt::Key_T, both}, {Qt::Key_L, both}, {Qt::Key_Y, both}},
         true},
        {"only L and Y", {{Qt::Key_L, both}, {Qt::Key_Y, both}}, false},
        {"without modifiers",
         {{Qt::Key_T, Qt::NoModifier}, {Qt::Key_L, Qt::NoModifier}, {Qt::Key_Y, Qt::NoModifier}},
         false},
        {"a plain L between",
         {{Qt::Key_T, both}, {Qt::Key_L, Qt::NoModifier}, {Qt::Key_Y, both}},
         false},
        {"Shift as well",
         {{Qt::Key_T, both | Qt::ShiftModifier}, {Qt::Key_L, both}, {Qt::Key_Y, both}},
         false},
        {"other keys between do not count",
         {{Qt::Key_T, both}, {Qt::Key_X, both}, {Qt::Key_L, both}, {Qt::Key_Y, both}},
         true},
        {"the state is reset after Y", {{Qt::Key_Y, both}}, false},
    };
    for (const Case& c : cases)
    {
        // Removes the picture of an earlier row, which would otherwise still be there and count as
        // shown.
        RenderOverlay::of(widget)->clearOverlay();
        for (const auto& [k, modifiers] : c.keys)
        {
            // Qt creates events as accepted, so for the key X the handler has to ignore the event
            // explicitly.
            QKeyEvent event(QEvent::KeyPress, k, modifiers);
            ToolManager::getInstance()->handleKeyPressEvent(&event);
            // The three letters belong to the tool; other keys are passed on.
            EXPECT_EQ(event.isAccepted(), k != Qt::Key_X) << c.name;
        }
        const QImage shot = widget->grab().toImage();
        // A pixel next to the corner shows the background only if the picture fills the whole
        // widget.
        EXPECT_EQ(shot.pixel(1, 1) == pictureBackground, c.shown) << c.name;
        if (c.shown)
        {
            // The picture sits in the middle, over the background.
            EXPECT_NE(shot.pixel(centre), pictureBackground) << c.name;
        }
    }
}

TEST_F(ColorPickerTest, TheLeftButtonPicksTheForegroundAndTheRightOneTheBackground)
{
    addSurfels({0xFF336699});
    key(Qt::Key_C);
    ASSERT_EQ(currentTool(), picker());
    const QRgb fg = 0xFF111111;
    const QRgb bg = 0xFF222222;
    const QRgb seen = 0xFF336699;
    const QRgb black = 0xFF000000;
    struct Case
    {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
        QRgb foreground;
        QRgb background;
    };
    // The held buttons and modifiers must match exactly: both buttons together or an added Shift
    // pick nothing. A drag off the surfels or out of the widget does pick, and overwrites the
    // colour with black.
    const Case cases[] = {
        {"left press", QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier,
         centre, seen, bg},
        {"right press", QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, Qt::NoModifier,
         centre, fg, seen},
        {"middle press picks nothing", QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton,
         Qt::NoModifier, centre, fg, bg},
        {"left drag", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::NoModifier, centre, seen,
         bg},
        {"right drag", QEvent::MouseMove, Qt::NoButton, Qt::RightButton, Qt::NoModifier, centre, fg,
         seen},
        {"left drag over the background", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
         Qt::NoModifier, QPoint(1, 1), black, bg},
        {"left drag outside the widget", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
         Qt::NoModifier, QPoint(-20, n + 5), black, bg},
        {"a drag with both buttons", QEvent::MouseMove, Qt::NoButton,
         Qt::LeftButton | Qt::RightButton, Qt::NoModifier, centre, fg, bg},
        {"a drag with Shift", QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier,
         centre, fg, bg},
        {"release", QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier,
         centre, fg, bg},
    };
    for (const Case& c : cases)
    {
        // Both colours are reset for each row, so a colour that wasn't picked shows up as its
        // starting value.
        chooser.setFGColor(fg);
        chooser.setBGColor(bg);
        // Qt reports the button that changed apart from the buttons held. A move has no changed
        // button, so a drag can only be recognised by the held ones; on release the held set is
        // already empty.
        QMouseEvent event(c.type, QPointF(c.at), QPointF(c.at), c.button, c.buttons, c.modifiers);
        if (c.type == QEvent::MouseButtonPress)
        {
            DefaultMouseHandler::handleMousePressEvent(&event);
        }
        else if (c.type == QEvent::MouseMove)
        {
            DefaultMouseHandler::handleMouseMoveEvent(&event);
        }
        else
        {
            DefaultMouseHandler::handleMouseReleaseEvent(&event);
        }
        EXPECT_EQ(chooser.getFGColor(), c.foreground) << c.name;
        EXPECT_EQ(chooser.getBGColor(), c.background) << c.name;
    }
}
