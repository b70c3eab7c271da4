// What the user sees after opening a file: a scan at its own coordinates and scale fills the
// view, zooming in does not cut it away, and a scene file keeps its camera.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QUndoStack>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <random>

#include "Surfel1.h"
#include "WindowFixture.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"

namespace
{

const QString tly = QStringLiteral("Tessaly Scene (*.tly)");
const QString slf = QStringLiteral("Surfel List File (*.slf)");
const QString all = QStringLiteral("All supported files (*.*)");

// The window with the real renderer, so that the test can count what is drawn.
class SceneViewTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QFile::remove(renderers + "/RecordingRendererA.so");
        ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, renderers + "/libSplatter.so"));
    }

    // A ball of surfels in shuffled order, as a scanner delivers them, written in the format.
    void writeBall(const QString& path, const QString& filter, const Vector3D& centre, float radius,
                   int n = 20000)
    {
        Scene* scene = Scene::getInstance();
        scene->reset(false, false);
        Object* object = new Object(QStringLiteral("Ball"));
        SurfelCollection* collection = object->getSurfelCollection();
        collection->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
        {
            order[static_cast<size_t>(i)] = i;
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
        const float spacing = radius * std::sqrt(4.0f * 3.14159265f / static_cast<float>(n));
        for (int i : order)
        {
            const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
            const float ring = std::sqrt(1.0f - y * y);
            const float angle = golden * static_cast<float>(i);
            const Vector3D normal(ring * std::cos(angle), y, ring * std::sin(angle));
            collection->addSurfel(centre + normal * radius, normal, Vector3D(), Vector3D(), spacing,
                                  qRgb(200, 120, 60), qRgb(255, 255, 255), 0, 0.3f, 0.7f, 0.2f,
                                  0.5f, Surfel1::defaultTextureCoordinate, false);
        }
        scene->addObject(object, true, false);
        FileFormatPluginInterface* format =
            FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
        ASSERT_NE(format, nullptr);
        ASSERT_TRUE(format->writeToFile(path, false));
        scene->reset(false, false);
    }

    // The share of the picture's pixels that show the model, the top-left corner taken as the
    // background.
    static double coverage()
    {
        RendererManager::getInstance()->renderPendingFrame();
        const QImage image = RendererManager::getInstance()->getMainRenderer()->getRenderedImage();
        const QRgb background = image.pixel(0, 0);
        long covered = 0;
        for (int y = 0; y < image.height(); ++y)
        {
            for (int x = 0; x < image.width(); ++x)
            {
                covered += image.pixel(x, y) != background;
            }
        }
        return static_cast<double>(covered) / (static_cast<double>(image.width()) * image.height());
    }

    static bool centreCovered()
    {
        const QImage image = RendererManager::getInstance()->getMainRenderer()->getRenderedImage();
        return image.pixel(image.width() / 2, image.height() / 2) != image.pixel(0, 0);
    }

    static void turnWheel(int notches)
    {
        QWidget* widget = RendererManager::getInstance()->getMainRenderer()->getRendererWidget();
        const QPointF centre(widget->width() / 2.0, widget->height() / 2.0);
        for (int i = 0; i < notches; ++i)
        {
            QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(widget, &wheel);
        }
    }
};

void expectTranslation(const float* expected)
{
    float m[16];
    Scene::getInstance()->getTranslationMatrix(m);
    EXPECT_FLOAT_EQ(m[12], expected[0]);
    EXPECT_FLOAT_EQ(m[13], expected[1]);
    EXPECT_FLOAT_EQ(m[14], expected[2]);
}

} // namespace

TEST_F(SceneViewTest, AScanFarFromTheOriginFillsTheViewAtAnyScale)
{
    ASSERT_TRUE(startWindow());
    for (const float scale : {0.01f, 1000.0f})
    {
        SCOPED_TRACE(scale);
        const QString path = dataPath(QStringLiteral("ball-%1.slf").arg(scale));
        // Six hundred radii away from the origin.
        writeBall(path, slf, Vector3D(300, -170, 520) * scale, scale);
        window->setCurrentFileFilter(all);
        window->load(path);
        ASSERT_EQ(Scene::getInstance()->getNofSurfels(), 20000u);
        const double framed = coverage();
        // A ball that touches the edges of a square view covers pi/4 of it.
        EXPECT_GT(framed, 0.55);
        EXPECT_LT(framed, 0.9);
        EXPECT_TRUE(centreCovered());

        // Zoomed in by wheel steps of the model's size: bigger, and not cut by the near plane.
        turnWheel(3);
        const double zoomed = coverage();
        EXPECT_GT(zoomed, framed);
        EXPECT_TRUE(centreCovered());

        // Turned away and back: Fit to View frames it again.
        Scene::getInstance()->translate(5 * scale, 0, -100 * scale, true);
        EXPECT_LT(coverage(), 0.2);
        window->findChild<QAction*>("Fit to View")->trigger();
        EXPECT_NEAR(coverage(), framed, 0.02);
    }
}

TEST_F(SceneViewTest, ASceneFileKeepsItsCameraAndAnAddKeepsTheView)
{
    ASSERT_TRUE(startWindow());
    const float stored[3] = {4, -2, -700};
    Scene* scene = Scene::getInstance();
    writeBall(dataPath("ball.slf"), slf, Vector3D(3000, 0, 0), 1);
    scene->reset(false, false);
    Object* object = new Object(QStringLiteral("Dot"));
    object->getSurfelCollection()->addSurfel(false);
    scene->addObject(object, true, false);
    scene->setTranslation(stored[0], stored[1], stored[2], false);
    ASSERT_TRUE(FileFormatPluginManager::getInstance()->getFileFormatPlugin(tly)->writeToFile(
        dataPath("camera.tly"), false));
    scene->reset(false, false);

    window->setCurrentFileFilter(tly);
    window->load(dataPath("camera.tly"));
    expectTranslation(stored);
    window->setCurrentFileFilter(slf);
    window->add(dataPath("ball.slf"));
    expectTranslation(stored);

    // Into an empty scene, the added scan is framed.
    answerMessageBox("Close Anyway");
    window->close();
    window->add(dataPath("ball.slf"));
    EXPECT_GT(coverage(), 0.55);
}

// A large object added far away leaves the small scan in view as it was: the near plane suits
// the smallest object. Deleting the far object and undoing that keep it too.
TEST_F(SceneViewTest, AFarObjectAddedKeepsThePixelsOfTheFirst)
{
    ASSERT_TRUE(startWindow());
    writeBall(dataPath("small.slf"), slf, Vector3D(0.3f, -0.2f, 0.1f), 0.5f);
    writeBall(dataPath("far.slf"), slf, Vector3D(0.0f, 0.0f, -500.0f), 50.0f, 2000);
    window->setCurrentFileFilter(slf);
    window->load(dataPath("small.slf"));
    ASSERT_GT(coverage(), 0.55);
    RendererManager* manager = RendererManager::getInstance();
    const QImage alone = manager->getMainRenderer()->getRenderedImage();
    const QRgb background = alone.pixel(0, 0);
    const auto keepsTheBall = [&alone, background]
    {
        RendererManager::getInstance()->renderPendingFrame();
        const QImage now = RendererManager::getInstance()->getMainRenderer()->getRenderedImage();
        int kept = 0;
        int shown = 0;
        for (int y = 0; y < alone.height(); ++y)
        {
            for (int x = 0; x < alone.width(); ++x)
            {
                if (alone.pixel(x, y) != background)
                {
                    ++shown;
                    kept += now.pixel(x, y) == alone.pixel(x, y);
                }
            }
        }
        return kept == shown;
    };
    window->add(dataPath("far.slf"));
    ASSERT_EQ(Scene::getInstance()->getNofObjects(), 2u);
    EXPECT_TRUE(keepsTheBall()) << "added";
    window->findChild<QAction*>("Delete Object")->trigger();
    EXPECT_TRUE(keepsTheBall()) << "deleted";
    EditHistory::getInstance()->getUndoStack()->undo();
    EXPECT_TRUE(keepsTheBall()) << "undone";
}

// Home looks from the home direction: at the sample scene's size from 1000 units, a small scan
// from as far in proportion, and a scan the home position would miss is framed.
TEST_F(SceneViewTest, HomeShowsTheScanAtAnyScale)
{
    ASSERT_TRUE(startWindow());
    struct Case
    {
        const char* name;
        Vector3D centre;
        float radius;
    };
    const Case cases[] = {{"one unit at the origin", Vector3D(0, 0, 0), 0.5f},
                          {"one unit far off", Vector3D(40, -25, 300), 0.5f},
                          {"the sample scene's size", Vector3D(0, 0, 0), 300.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeBall(dataPath("ball.slf"), slf, c.centre, c.radius);
        window->setCurrentFileFilter(slf);
        window->load(dataPath("ball.slf"));
        Scene::getInstance()->rotate(1.0f, 0, 1, 0, true);
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
        QApplication::sendEvent(window, &home);
        float rotation[16];
        Scene::getInstance()->getRotationMatrix(rotation);
        EXPECT_FLOAT_EQ(rotation[0], 1.0f);
        EXPECT_FLOAT_EQ(rotation[10], 1.0f);
        EXPECT_TRUE(centreCovered() || coverage() > 0.05);
        EXPECT_GT(coverage(), 0.05);
        if (c.radius == 300.0f)
        {
            const float home[3] = {0, 0, -1000};
            expectTranslation(home);
        }
    }
}
