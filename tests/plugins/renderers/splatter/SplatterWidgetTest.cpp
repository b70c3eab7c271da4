/*
 * Checks a widget that shows a splat frame buffer with a drawing layer on top. Most tests build a
 * small rig whose buffer holds one known colour, so an expected screen pixel can be worked out by
 * hand from that colour and what was drawn. Drawing goes to the overlay, a grab paints picture and
 * overlay together, and a new frame empties the overlay. The scene and the configuration are
 * process-wide singletons, so each test destroys them at its end and the next one starts with
 * fresh ones.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QWheelEvent>

#include "SplatterWidget.h"
#include "SurfelGPFrameBuffer.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "services/Configuration.h"

namespace
{

const QSize size(40, 30);

struct WidgetRig
{
    // Declared before the widget, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse.
    SurfelGPFrameBuffer frameBuffer{size};
    SplatterWidget widget{&frameBuffer, nullptr, "SplatterWidget"};

    WidgetRig()
    {
        frameBuffer.clearImage(0x204060);
        widget.resize(size);
        widget.show();
        // The first resize only shows the scaled picture until the timer has run.
        QSignalSpy spy(Configuration::getInstance(), &Configuration::viewPortSizeChanged);
        // Returns as soon as the signal arrives and gives up after two seconds, so the delayed
        // resize is normally over before a test body starts.
        spy.wait(2000);
    }
    ~WidgetRig()
    {
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }
    WidgetRig(const WidgetRig&) = delete;
    WidgetRig& operator=(const WidgetRig&) = delete;

    // Compares whole pixel values including alpha, so an opaque black pixel counts as drawn.
    bool overlayIsClear() const
    {
        const QImage& overlay = widget.getOverlay();
        for (int y = 0; y < overlay.height(); ++y)
        {
            for (int x = 0; x < overlay.width(); ++x)
            {
                if (overlay.pixel(x, y) != 0)
                {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

TEST(SplatterWidgetOverlay, DrawingAShapeTwiceErasesIt)
{
    WidgetRig rig;
    ASSERT_FALSE(rig.widget.isResizing());
    const QRect box(5, 5, 10, 8);
    struct Case
    {
        const char* name;
        std::function<void()> draw;
    };
    // Xor with the same colour cancels itself: 0x123456 ^ 0x123456 is 0. Each case must leave the
    // overlay empty, because the next one draws on the same rig.
    const Case cases[] = {
        {"rectangle", [&] { rig.widget.drawXorRectangle(box, Qt::white); }},
        {"ellipse", [&] { rig.widget.drawXorEllipse(box, QColor(0x12, 0x34, 0x56)); }},
        {"line", [&] { rig.widget.drawXorLine(QPoint(0, 0), QPoint(39, 29), Qt::red); }},
        {"painter", [&]
         {
             rig.widget.drawXor(
                 [](QPainter* painter)
                 { painter->fillRect(QRect(2, 3, 4, 5), QColor(0x0f, 0xf0, 0x55)); });
         }}};
    for (const Case& c : cases)
    {
        c.draw();
        EXPECT_FALSE(rig.overlayIsClear()) << c.name;
        c.draw();
        EXPECT_TRUE(rig.overlayIsClear()) << c.name;
    }
}

// Qt's raster operations run on worker threads that outlive the test's end, and the leak check
// at exit can meet one of them half gone: drawing the overlay must start none.
TEST(SplatterWidgetOverlay, DrawingStartsNoThreads)
{
    SurfelGPFrameBuffer frameBuffer{QSize(600, 600)};
    SplatterWidget widget{&frameBuffer, nullptr, "SplatterWidget"};
    widget.resize(600, 600);
    widget.clearOverlay();
    // Linux keeps one directory per thread of the process here, so the number of entries is the
    // number of threads.
    const auto threads = []
    { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    // Counted after the setup, so that threads started by Qt or by the widget's construction are
    // not blamed on the drawing.
    const auto before = threads();
    // The shapes are large on purpose, as Qt splits raster work among threads only for larger
    // areas.
    widget.drawXorRectangle(QRect(10, 10, 550, 550), Qt::white);
    widget.drawXorEllipse(QRect(10, 10, 550, 550), Qt::white);
    widget.drawXor(
        [](QPainter* painter)
        {
            painter->setPen(QPen(Qt::white, 1, Qt::DotLine));
            const QPoint corners[4] = {{5, 5}, {590, 20}, {580, 590}, {10, 570}};
            painter->drawPolygon(corners, 4);
        });
    // Painting the widget combines picture and overlay, and that step must not start threads
    // either.
    widget.grab();
    EXPECT_EQ(threads(), before);
    Scene::destroyInstance();
    Configuration::destroyInstance();
}

TEST(SplatterWidgetOverlay, IsShownXoredOverThePicture)
{
    WidgetRig rig;
    rig.widget.drawXor([](QPainter* painter)
                       { painter->fillRect(QRect(0, 0, 10, 10), QColor(0xff, 0x0f, 0x01)); });
    const QImage shown = rig.widget.grab().toImage();
    // 0x20 ^ 0xff is 0xdf, 0x40 ^ 0x0f is 0x4f and 0x60 ^ 0x01 is 0x61, giving 0xdf4f61. The mask
    // drops alpha.
    EXPECT_EQ(shown.pixel(5, 5) & 0xffffff, 0x204060u ^ 0xff0f01u);
    EXPECT_EQ(shown.pixel(20, 20) & 0xffffff, 0x204060u);
    // A repaint that is no new frame keeps the overlay.
    rig.widget.repaint();
    EXPECT_FALSE(rig.overlayIsClear());
}

TEST(SplatterWidgetOverlay, ANewFrameClearsItBeforeAnnouncingTheRepaint)
{
    WidgetRig rig;
    rig.widget.drawXorRectangle(QRect(1, 1, 5, 5), Qt::white);
    int announced = 0;
    bool clearWhenAnnounced = false;
    // The lambda runs inside the emission, so it sees the overlay exactly as a listener would when
    // it starts to draw its own shapes again.
    QObject::connect(&rig.widget, &SplatterWidget::widgetRepainted,
                     [&]
                     {
                         ++announced;
                         clearWhenAnnounced = rig.overlayIsClear();
                     });
    rig.widget.repaintFrame();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(clearWhenAnnounced);
    rig.widget.drawXorRectangle(QRect(1, 1, 5, 5), Qt::white);
    rig.widget.clearOverlay();
    EXPECT_TRUE(rig.overlayIsClear());
}

TEST(SplatterWidgetResize, ABurstOfResizesAsksForOneNewViewportSize)
{
    WidgetRig rig;
    // Created after the rig has settled, so the viewport signal of the first resize is not
    // counted.
    QSignalSpy sizes(Configuration::getInstance(), &Configuration::viewPortSizeChanged);
    QSignalSpy repainted(&rig.widget, &SplatterWidget::widgetRepainted);
    rig.widget.resize(50, 40);
    QApplication::processEvents();
    rig.widget.resize(60, 45);
    QApplication::processEvents();
    EXPECT_TRUE(rig.widget.isResizing());
    // Both resizes repaint at once, but neither asks for a new viewport size before the timer has
    // run.
    EXPECT_EQ(repainted.count(), 2);
    EXPECT_EQ(sizes.count(), 0);
    ASSERT_TRUE(sizes.wait(2000));
    EXPECT_FALSE(rig.widget.isResizing());
    ASSERT_EQ(sizes.count(), 1);
    // Only the last size is passed on; 50 x 40 was overtaken before the timer ran.
    EXPECT_EQ(sizes.at(0).at(0).toSize(), QSize(60, 45));
    EXPECT_EQ(rig.widget.getOverlay().size(), QSize(60, 45));
}

TEST(SplatterWidgetHints, FollowTheConfiguredViewport)
{
    WidgetRig rig;
    Configuration::getInstance()->setViewPortSize(QSize(512, 300));
    EXPECT_EQ(rig.widget.sizeHint(), QSize(512, 300));
    // The minimum hint stays fixed even where the configured height of 300 is below it.
    EXPECT_EQ(rig.widget.minimumSizeHint(), QSize(400, 400));
    EXPECT_EQ(rig.widget.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_EQ(rig.widget.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    EXPECT_STREQ(rig.widget.metaObject()->className(), "SplatterWidget");
}

TEST(SplatterWidgetWheel, MovesTheSceneOrWithControlTheActiveObject)
{
    struct Case
    {
        Qt::KeyboardModifiers modifiers;
        float sceneZ;
        float objectZ;
    };
    // A wheel step of 120 adds 120 to z: the scene goes from -1000 to -880, or with Control the
    // object goes from 0 to 120. The other one must stay put.
    const Case cases[] = {{Qt::NoModifier, -1000.0f + 120.0f, 0.0f},
                          {Qt::ControlModifier, -1000.0f, 120.0f}};
    for (const Case& c : cases)
    {
        // Built anew for each case, so the scene moved by the first does not carry over to the
        // second.
        WidgetRig rig;
        Scene* scene = Scene::getInstance();
        Object* object = new Object("o");
        scene->addObject(object, true, false);
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          c.modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&rig.widget, &event);
        EXPECT_TRUE(event.isAccepted());
        float translation[16];
        scene->getTranslationMatrix(translation);
        // Element 14 is the z translation of a column-major 4 x 4 matrix.
        EXPECT_EQ(translation[14], c.sceneZ);
        EXPECT_EQ(object->getPosition().z, c.objectZ);
    }
}

TEST(SplatterWidgetOverlay, ToolsReachItThroughTheWidgetAndItsPlainLayerLastsOneFrame)
{
    WidgetRig rig;
    QWidget plain;
    EXPECT_EQ(RenderOverlay::of(&plain), nullptr);
    RenderOverlay* overlay = RenderOverlay::of(&rig.widget);
    ASSERT_EQ(overlay, static_cast<RenderOverlay*>(&rig.widget));
    overlay->drawOpaque([](QPainter* painter)
                        { painter->fillRect(QRect(0, 0, 10, 10), QColor(0x11, 0x22, 0x33)); });
    // The opaque layer replaces the picture; xor would have given 0x316253 here. A grab does not
    // use the layer up, but repaintFrame() below does.
    EXPECT_EQ(rig.widget.grab().toImage().pixel(5, 5) & 0xffffff, 0x112233u);
    EXPECT_EQ(rig.widget.grab().toImage().pixel(20, 20) & 0xffffff, 0x204060u);
    rig.widget.repaintFrame();
    EXPECT_EQ(rig.widget.grab().toImage().pixel(5, 5) & 0xffffff, 0x204060u);
}
