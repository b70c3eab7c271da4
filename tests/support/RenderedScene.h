#pragma once

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "SceneState.h"

#include "Surfel1.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/FrameBufferInterface.h"
#include "plugins/RendererInterface.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "services/Transformer.h"

// The outline over a render widget: pixels where the shown picture differs from the frame.
inline int outlinePixels(RendererInterface* renderer)
{
    const QImage shown =
        renderer->getRendererWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage frame =
        renderer->getFrameBuffer()->getImage()->convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < frame.height(); ++y)
    {
        for (int x = 0; x < frame.width(); ++x)
        {
            differing += shown.pixel(x, y) != frame.pixel(x, y);
        }
    }
    return differing;
}

// The real Splatter renderer, loaded by the renderer manager from SPLATTER_DIR, as main and
// auxiliary renderer on a viewport of its own. The camera stands at its home position, 1000
// units in front of the scene's origin, so a plate at camera depth plateZ facing +z is seen in
// the middle of the picture.
class RenderedScene : public ::testing::Test
{
protected:
    static constexpr int viewSize = 200;
    static constexpr float plateZ = -400.0f;
    static constexpr float cameraDistance = 1000.0f;
    // The object (and scene) z of a camera depth.
    static float objectZ(float cameraZ) { return cameraZ + cameraDistance; }

    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        Configuration::getInstance()->setViewPortSize(QSize(viewSize, viewSize));
        Configuration::getInstance()->setViewFrustum({30.0f, 1.0f, 3.0f, 100000.0f});
        ASSERT_TRUE(RendererManager::getInstance()->initialize(SPLATTER_DIR, parent.get()));
        main = RendererManager::getInstance()->getMainRenderer();
        ASSERT_NE(main, nullptr);
        main->setShadingEnabled(false);
        // Shown, so that grabbing it does not replay its resize (which clears the overlay);
        // then its resize timer is waited out.
        parent->resize(viewSize, viewSize);
        parent->show();
        QTest::qWait(300);
    }

    void TearDown() override
    {
        RendererManager::destroyInstance();
        parent.reset();
        EditHistory::destroyInstance();
        Transformer::destroySceneTransformer();
        Scene::destroyInstance();
        Configuration::destroyInstance();
    }

    // A square plate of surfels centred at (cx, cy) at the camera depth z, a side of 2·half
    // units, one surfel every step units.
    Object* addPlate(const char* name, float cx, float cy, float z, float half, float step,
                     QRgb colour, bool makeActive = true)
    {
        Object* object = new Object(name);
        object->getSurfelCollection()->setPropertyDescriptor(Surfel1::PROPERTY_DESCRIPTOR);
        fillPlate(object, cx, cy, z, half, step, colour);
        Scene::getInstance()->addObject(object, makeActive, false);
        Transformer::getSceneTransformer()->setObjectTransformationMatrix(identity);
        return object;
    }

    static void fillPlate(Object* object, float cx, float cy, float z, float half, float step,
                          QRgb colour)
    {
        SurfelCollection* collection = object->getSurfelCollection();
        for (float y = cy - half; y <= cy + half + 1e-4f; y += step)
        {
            for (float x = cx - half; x <= cx + half + 1e-4f; x += step)
            {
                collection->addSurfel(Vector3D(x, y, objectZ(z)), Vector3D(0, 0, 1), Vector3D(),
                                      Vector3D(), step * 0.8f, colour, 0xff000000u, 0, 0.5f, 0.75f,
                                      0.25f, 0.0f, {0.0f, 0.0f}, false);
            }
        }
    }

    // Where a camera-space point is seen, in viewport pixels.
    static Vector2D pixelOf(Vector3D p)
    {
        return Transformer::getSceneTransformer()->cameraToViewPort(p);
    }

    // What tools draw over the picture: the pixels where the shown widget differs from the
    // frame.
    int overlayPixels() const
    {
        const QImage shown =
            main->getRendererWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage frame =
            main->getFrameBuffer()->getImage()->convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < frame.height(); ++y)
        {
            for (int x = 0; x < frame.width(); ++x)
            {
                differing += shown.pixel(x, y) != frame.pixel(x, y);
            }
        }
        return differing;
    }

    void render()
    {
        main->renderFrame(FrameBufferInterface::COLOR | FrameBufferInterface::PIXEL_OBJECT, true);
    }

    // The picture once every frame asked for is drawn.
    QImage picture() const
    {
        RendererManager::getInstance()->renderPendingFrame();
        return main->getRenderedImage();
    }

    // Makes the edit, which must be one new step of the history named text, and checks that it
    // changed the scene and the picture, that the picture it left equals one drawn anew, and
    // that undo takes it back and redo repeats it, every value and every pixel.
    void expectUndoneAndRedoneExactly(const QString& text, const std::function<void()>& edit)
    {
        QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
        const int steps = stack->count();
        const QByteArray before = sceneState();
        const QImage beforePicture = picture();
        edit();
        ASSERT_EQ(stack->count(), steps + 1);
        EXPECT_EQ(stack->undoText(), text);
        const QByteArray after = sceneState();
        const QImage afterPicture = picture();
        ASSERT_NE(after, before);
        EXPECT_NE(afterPicture, beforePicture);
        render();
        EXPECT_EQ(picture(), afterPicture);

        stack->undo();
        EXPECT_EQ(sceneState(), before);
        EXPECT_EQ(picture(), beforePicture);
        stack->redo();
        EXPECT_EQ(sceneState(), after);
        EXPECT_EQ(picture(), afterPicture);
        stack->undo();
        EXPECT_EQ(sceneState(), before);
        EXPECT_EQ(picture(), beforePicture);
    }

    static constexpr float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::unique_ptr<QWidget> parent;
    RendererInterface* main = nullptr;
};
