// --render draws what the window shows: the same pixels for the same camera and size, for a scan
// framed as the editor frames it, for a scene's own camera, and for a turned and fitted view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <cmath>

#include "BatchFixture.h"
#include "BatchRender.h"
#include "Surfel1.h"
#include "WindowFixture.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FileFormatPluginInterface.h"
#include "plugins/FileFormatPluginManager.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/ViewFraming.h"

namespace
{

const QString all = QStringLiteral("All supported files (*.*)");

// The window on the real renderer, beside the program run as a process on the same files.
class BatchRenderTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QFile::remove(renderers + "/RecordingRendererA.so");
        ASSERT_TRUE(QFile::copy(SPLATTER_MODULE, renderers + "/libSplatter.so"));
        ASSERT_TRUE(startWindow());
        Scene* scene = Scene::getInstance();
        // A ball seen from a camera of its own, with a second object beside it.
        scene->addObject(makeObject("Ball", 3000, 1, Surfel1::PROPERTY_DESCRIPTOR), false, false);
        Object* moon = makeObject("Moon", 800, 9, Surfel1::PROPERTY_DESCRIPTOR);
        moon->setPosition(40, 25, -10, false);
        moon->setScale(0.5f, 0.5f, 0.5f, false);
        scene->addObject(moon, true, false);
        scene->setRotation(0.4f, 0.3f, 1.0f, 0.0f, false);
        // Near a framed view, but not one that framing would make.
        ViewFraming::frameVisibleObjects(false);
        scene->translate(3.0f, -2.0f, 15.0f, false);
        write(dataPath("pair.tly"), QStringLiteral("Tessaly Scene (*.tly)"));
        // A scan without camera.
        scene->addObject(makeObject("Scan", 4000, 4, Surfel1::PROPERTY_DESCRIPTOR), true, false);
        write(dataPath("scan.slf"), QStringLiteral("Surfel List File (*.slf)"));
    }

    // Writes the scene as it stands, then empties it.
    static void write(const QString& file, const QString& filter)
    {
        FileFormatPluginInterface* format =
            FileFormatPluginManager::getInstance()->getFileFormatPlugin(filter);
        ASSERT_NE(format, nullptr);
        ASSERT_TRUE(format->writeToFile(file, false));
        Scene::getInstance()->reset(false, false);
    }

    // The window's picture of the file at the size, after the moves a user would make.
    QImage windowPicture(const QString& file, const QSize& size,
                         const std::function<void()>& moves = nullptr)
    {
        QWidget* widget = RendererManager::getInstance()->getMainRenderer()->getRendererWidget();
        // The render widget keeps the size, whatever the window's layout would give it.
        widget->setFixedSize(size);
        Configuration::getInstance()->setViewPortSize(size);
        window->setCurrentFileFilter(all);
        window->load(file);
        if (moves)
        {
            moves();
        }
        RendererManager::getInstance()->renderPendingFrame();
        return RendererManager::getInstance()->getMainRenderer()->getRenderedImage();
    }

    void press(int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window, &event);
    }

    // Pixels that differ; the pictures must also show something besides the background.
    static void expectSamePicture(const QImage& batch, const QImage& shown)
    {
        ASSERT_FALSE(batch.isNull());
        ASSERT_EQ(batch.size(), shown.size());
        const QImage a = batch.convertToFormat(QImage::Format_RGB32);
        const QImage b = shown.convertToFormat(QImage::Format_RGB32);
        long differing = 0;
        long model = 0;
        const QRgb background = b.pixel(0, 0);
        for (int y = 0; y < b.height(); ++y)
        {
            for (int x = 0; x < b.width(); ++x)
            {
                differing += a.pixel(x, y) != b.pixel(x, y);
                model += b.pixel(x, y) != background;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(model, 100);
    }
};

} // namespace

TEST_F(BatchRenderTest, ThePictureIsTheWindowsPixelForPixel)
{
    const auto fit = [this] { window->findChild<QAction*>("Fit to View")->trigger(); };
    const struct
    {
        const char* file;
        QStringList options;
        QSize size;
        std::function<void()> moves;
    } cases[] = {
        {"scan.slf", {"--size", "160x120"}, QSize(160, 120), nullptr},
        // The picture does not depend on the threads that draw it.
        {"scan.slf", {"--size", "160x120", "--threads", "3"}, QSize(160, 120), nullptr},
        {"pair.tly", {"--size", "120x160"}, QSize(120, 160), nullptr},
        {"pair.tly", {"--size", "150x150", "--fit"}, QSize(150, 150), fit},
        {"scan.slf",
         {"--size", "140x100", "--turn", "90,0", "--fit"},
         QSize(140, 100),
         [this, fit]
         {
             press(Qt::Key_Right, Qt::ShiftModifier);
             fit();
         }},
        {"pair.tly",
         {"--size", "100x100", "--turn", "-90,90", "--fit"},
         QSize(100, 100),
         [this, fit]
         {
             press(Qt::Key_Left, Qt::ShiftModifier);
             press(Qt::Key_Down, Qt::ShiftModifier);
             fit();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((c.file + (" " + c.options.join(' '))).toStdString());
        const QString file = dataPath(c.file);
        const QImage shown = windowPicture(file, c.size, c.moves);
        const QString picture = dataPath("picture.png");
        QFile::remove(picture);
        const BatchResult result =
            runTessaly(QStringList{"--render", file, "-o", picture} + c.options, root.path());
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        // Nothing ignored, nothing to warn of.
        EXPECT_FALSE(result.err.contains(QStringLiteral("warning"))) << result.err.toStdString();
        EXPECT_EQ(result.out, QStringLiteral("Wrote %1 (%2x%3)\n")
                                  .arg(picture)
                                  .arg(c.size.width())
                                  .arg(c.size.height()));
        expectSamePicture(QImage(picture), shown);
    }
}

TEST_F(BatchRenderTest, ATurnKeepsTheObjectsWhereTheyAreOnScreen)
{
    window->setCurrentFileFilter(all);
    window->load(dataPath("pair.tly"));
    Scene* scene = Scene::getInstance();
    const Vector3D centre = ViewFraming::getVisibleBoundingSphere().centre;
    const auto toCamera = [scene](const Vector3D& p)
    {
        float m[16];
        scene->getTransformationMatrix(m);
        return Vector3D(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                        m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    };
    const Vector3D before = toCamera(centre);
    float keys[16];
    // The turn the keys make: a quarter to the right, then a quarter with the top towards us.
    press(Qt::Key_Right, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    scene->getRotationMatrix(keys);
    window->load(dataPath("pair.tly"));

    BatchRender::turnView(90, 90);
    float turned[16];
    scene->getRotationMatrix(turned);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(turned[i], keys[i]) << i;
    }
    const Vector3D after = toCamera(centre);
    const float tolerance = 1e-4f * std::fabs(before.z);
    EXPECT_NEAR(after.x, before.x, tolerance);
    EXPECT_NEAR(after.y, before.y, tolerance);
    EXPECT_NEAR(after.z, before.z, tolerance);
}
