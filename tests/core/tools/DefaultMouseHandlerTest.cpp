/*
 * Checks what the default mouse handler does itself and what it passes to the current tool. Wheel
 * notches move the scene along z, or the active object when Control is held, by the wheel delta
 * times the navigation unit. Only the object moves go on the undo stack. Drags and presses reach a
 * tool only when it is available, which the navigation tool is not in an empty scene.
 */
#include <gtest/gtest.h>

#include <QUndoStack>
#include <QWheelEvent>

#include "ToolFixture.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererManager.h"
#include "tools/DefaultMouseHandler.h"

namespace
{

// Element 14 of the translation matrix is its z component.
float sceneZ()
{
    float translation[16];
    Scene::getInstance()->getTranslationMatrix(translation);
    return translation[14];
}

// Sends one wheel event and tells whether the handler accepted it.
bool wheel(int delta, Qt::KeyboardModifiers modifiers)
{
    // The delta is given as an angle, where 120 is one notch of a common wheel; the pixel delta
    // stays empty.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // A new event counts as accepted, so it is ignored first; otherwise the return value would be
    // true even if the handler did nothing.
    event.ignore();
    DefaultMouseHandler::handleMouseWheelEvent(&event);
    return event.isAccepted();
}

} // namespace

TEST_F(ToolTest, TheWheelMovesTheSceneOrWithControlTheActiveObject)
{
    startTools();
    struct Case
    {
        const char* name;
        QVector<float> object; // surfels of the active object; none: no object
        int delta;
        Qt::KeyboardModifiers modifiers;
        float sceneZ;
        float objectZ;
    };
    // For the large rows the surfels span -1200 to 1200, a radius of 1200 and thus a unit of 4,
    // which turns a delta of 120 into 480.
    const Case cases[] = {
        {"a notch forward", {0}, 120, Qt::NoModifier, 120, 0},
        {"a notch back", {0}, -120, Qt::NoModifier, -120, 0},
        {"with Control the object", {0}, 120, Qt::ControlModifier, 0, 120},
        {"with Control and no object nothing", {}, 120, Qt::ControlModifier, 0, 0},
        {"without an object the scene still", {}, 120, Qt::NoModifier, 120, 0},
        // Four times the sample scene's size: four times the step.
        {"a large scene", {-1200, 1200}, 120, Qt::NoModifier, 480, 0},
        {"a large object", {-1200, 1200}, -120, Qt::ControlModifier, 0, -480},
    };
    for (const Case& c : cases)
    {
        Scene::getInstance()->reset(true, false);
        Object* object = c.object.isEmpty() ? nullptr : addObject("o", c.object);
        // The scene's z doesn't start at 0, because the camera stands back from the origin, so the
        // change is compared and not the value.
        const float before = sceneZ();
        // Accepted in each row, also with Control and no object, where nothing moves.
        EXPECT_TRUE(wheel(c.delta, c.modifiers)) << c.name;
        EXPECT_FLOAT_EQ(sceneZ() - before, c.sceneZ) << c.name;
        if (object != nullptr)
        {
            EXPECT_FLOAT_EQ(object->getPosition().z, c.objectZ) << c.name;
        }
    }
}

TEST_F(ToolTest, EveryWheelNotchOnTheObjectIsOneUndoStep)
{
    startTools();
    Object* object = addObject("o", {0});
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    // Moving the scene is a camera move and leaves the undo stack empty.
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(stack->count(), 0);
    wheel(120, Qt::ControlModifier);
    // One event with a double delta is one step, not two: the object goes from 120 to -120, and
    // the first undo brings it back to 120.
    wheel(-240, Qt::ControlModifier);
    ASSERT_EQ(stack->count(), 2);
    EXPECT_FLOAT_EQ(object->getPosition().z, -120);
    stack->undo();
    EXPECT_FLOAT_EQ(object->getPosition().z, 120);
    stack->undo();
    EXPECT_FLOAT_EQ(object->getPosition().z, 0);
}

TEST_F(ToolTest, AnUnavailableToolGetsNoMouseEvents)
{
    startTools();
    // Navigation is current but the scene is empty.
    const float before = sceneZ();
    float rotation[16];
    Scene::getInstance()->getRotationMatrix(rotation);
    // If it reached the tool, this drag of 40 pixels down would move the scene by -80 in z.
    drag(Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10), QPoint(10, 50));
    drag(Qt::LeftButton, Qt::NoModifier, QPoint(10, 10), QPoint(60, 50));
    press(Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Looked at between press and release, because the release would switch the preview off again
    // and hide a press that got through.
    EXPECT_FALSE(RendererManager::getInstance()->isPreviewRendererEnabled());
    release(Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Exact comparison is right here, since nothing may have written to the matrices at all.
    EXPECT_EQ(sceneZ(), before);
    float after[16];
    Scene::getInstance()->getRotationMatrix(after);
    EXPECT_TRUE(std::equal(rotation, rotation + 16, after));
}
