/*
 * Checks the navigation tool's drags in its two modes, where they act on the scene or on the
 * active object, together with its settings, its undo steps and the preview renderer. Most tests
 * take a pose before and after a simulated drag and compare the change with a table of button
 * states shared by both modes. Distances in pixels are multiplied by the navigation unit, which is
 * 1 for the small objects used in most tests. Object moves are recorded in the edit history as one
 * step per drag, whereas scene moves are not recorded.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <utility>

#include "MatrixFunctions.h"
#include "ToolFixture.h"
#include "model/EditHistory.h"
#include "model/Object.h"
#include "model/Scene.h"
#include "plugins/RendererManager.h"
#include "services/Configuration.h"
#include "tools/DefaultMouseHandler.h"
#include "tools/NavigationConfigurationWidget.h"
#include "tools/NavigationTool.h"

namespace
{

// What a drag changed: the scale factor it multiplied by, the translation it added and whether
// it turned anything.
struct Pose
{
    float scale[16];
    float rotation[16];
    Vector3D position;

    // The scene hands out its translation as a matrix, so the position is taken from elements 12
    // to 14; an object gives its position directly.
    static Pose ofScene()
    {
        Pose p;
        Scene* scene = Scene::getInstance();
        float translation[16];
        scene->getScaleMatrix(p.scale);
        scene->getRotationMatrix(p.rotation);
        scene->getTranslationMatrix(translation);
        p.position = Vector3D(translation[12], translation[13], translation[14]);
        return p;
    }
    static Pose ofObject(const Object* object)
    {
        Pose p;
        object->getScaleMatrix(p.scale);
        object->getRotationMatrix(p.rotation);
        p.position = object->getPosition();
        return p;
    }
    // Exact comparison, because a drag that doesn't turn must leave the rotation matrix untouched
    // and not merely close.
    bool turnedFrom(const Pose& before) const
    {
        return !std::equal(rotation, rotation + 16, before.rotation);
    }
};

// One drag and the change it must cause. A scale of 1 and an empty translation mean unchanged, so
// the rows for unused button states need no special handling.
struct Move
{
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint to; // from (200, 200)
    float scale;
    Vector3D translation;
    bool turns;
};

// The middle of a 400 by 400 picture.
const QPoint start(200, 200);

// The exact button states the tool acts on; every other state does nothing.
const Move moves[] = {
    {"right+Control 40 up scales by 2",
     Qt::RightButton,
     Qt::ControlModifier,
     {200, 160},
     2.0f,
     {},
     false},
    {"right+Control 40 down stops at 0.1",
     Qt::RightButton,
     Qt::ControlModifier,
     {200, 240},
     0.1f,
     {},
     false},
    {"middle 10 down moves -20 in z",
     Qt::MiddleButton,
     Qt::NoModifier,
     {200, 210},
     1.0f,
     {0, 0, -20},
     false},
    {"right+Shift 10 up moves +20 in z",
     Qt::RightButton,
     Qt::ShiftModifier,
     {200, 190},
     1.0f,
     {0, 0, 20},
     false},
    {"right moves along x and y, y up",
     Qt::RightButton,
     Qt::NoModifier,
     {215, 195},
     1.0f,
     {15, 5, 0},
     false},
    {"left turns", Qt::LeftButton, Qt::NoModifier, {230, 210}, 1.0f, {}, true},
    {"left+Shift does nothing", Qt::LeftButton, Qt::ShiftModifier, {230, 210}, 1.0f, {}, false},
    {"left+Control does nothing", Qt::LeftButton, Qt::ControlModifier, {230, 210}, 1.0f, {}, false},
    {"middle+Shift does nothing", Qt::MiddleButton, Qt::ShiftModifier, {200, 210}, 1.0f, {}, false},
    {"right+Alt does nothing", Qt::RightButton, Qt::AltModifier, {215, 195}, 1.0f, {}, false},
};

// Checks a change and not an end state, so the rows of the table can run one after another on the
// same pose. The first two leave the scale at 2 * 0.1 = 0.2 of where it began.
void expectChange(const Move& m, const Pose& before, const Pose& after)
{
    // The diagonal elements hold the scales in x, y and z; a drag must change them by the same
    // factor.
    for (int i : {0, 5, 10})
    {
        EXPECT_FLOAT_EQ(after.scale[i], before.scale[i] * m.scale) << m.name;
    }
    // The scene's z is around -1000, where a float difference loses digits, hence a tolerance
    // instead of equality.
    const Vector3D moved = after.position - before.position;
    EXPECT_NEAR(moved.x, m.translation.x, 1e-3f) << m.name;
    EXPECT_NEAR(moved.y, m.translation.y, 1e-3f) << m.name;
    EXPECT_NEAR(moved.z, m.translation.z, 1e-3f) << m.name;
    EXPECT_EQ(after.turnedFrom(before), m.turns) << m.name;
}

// The menu's actions are in the order of the tool's item constants, so an item serves directly as
// the index.
void chooseItem(QToolButton* button, int item)
{
    button->menu()->actions().at(item)->trigger();
}

QCheckBox* objectAxesBox(const NavigationTool* tool)
{
    // The tool returns its settings as a plain QWidget; the cast relies on the tool creating this
    // very type.
    return static_cast<NavigationConfigurationWidget*>(tool->getToolConfigurationWidget())
        ->getObjectCoordinateSystemCheckBox();
}

} // namespace

TEST_F(ToolTest, SceneModeActsOnTheExactButtonStatesOfItsTable)
{
    startTools();
    addObject("o", {0});
    for (const Move& m : moves)
    {
        // Taken again for each row, since earlier rows have already moved, scaled and turned the
        // scene.
        const Pose before = Pose::ofScene();
        drag(m.button, m.modifiers, start, m.to);
        expectChange(m, before, Pose::ofScene());
    }
}

// On the trackball a drag from the middle of the picture a quarter of its size away turns by
// asin(0.5), 30 degrees: the front (+z) turns toward the drag.
TEST_F(ToolTest, ALeftDragTurnsByTheTrackballAngle)
{
    // The angle depends on the picture size: 100 pixels out of 400 are the quarter that gives 30
    // degrees.
    Configuration::getInstance()->setViewPortSize(QSize(400, 400));
    startTools();
    Object* object = addObject("o", {0});
    const float c = 0.8660254f; // cos 30 degrees
    const struct
    {
        const char* name;
        QPoint to;
        Vector3D front; // where (0, 0, 1) turns to
        Vector3D side;  // where the axis across the drag, (1, 0, 0) or (0, 1, 0), turns to
        Vector3D across;
    } drags[] = {
        {"right", {300, 200}, {0.5f, 0, c}, {c, 0, -0.5f}, {1, 0, 0}},
        {"down", {200, 300}, {0, -0.5f, c}, {0, c, 0.5f}, {0, 1, 0}},
    };
    for (int item : {NavigationTool::SCENE_ITEM, NavigationTool::OBJECT_ITEM})
    {
        chooseItem(button("Navigation Tool"), item);
        for (const auto& d : drags)
        {
            SCOPED_TRACE(std::string(d.name) +
                         (item == NavigationTool::SCENE_ITEM ? ", scene" : ", object"));
            // An angle of 0 gives the identity, whichever axis is named. Both rotations are reset
            // so that each drag starts unturned, whatever the earlier ones did.
            Scene::getInstance()->setRotation(0, 0, 0, 1, false);
            object->setRotation(0, 0, 0, 1, false);
            drag(Qt::LeftButton, Qt::NoModifier, start, d.to);
            float rotation[16];
            float untouched[16];
            // The chosen item decides which rotation must have changed; the other one is kept to
            // show that it didn't.
            if (item == NavigationTool::SCENE_ITEM)
            {
                Scene::getInstance()->getRotationMatrix(rotation);
                object->getRotationMatrix(untouched);
            }
            else
            {
                object->getRotationMatrix(rotation);
                Scene::getInstance()->getRotationMatrix(untouched);
            }
            const Vector3D front = MtrMultVector3D(rotation, Vector3D(0, 0, 1));
            const Vector3D side = MtrMultVector3D(rotation, d.across);
            // A rotation is fixed by where it takes two axes. The front alone would let an extra
            // twist about the new front direction go unnoticed.
            for (const auto& [got, expected] : {std::pair(front, d.front), std::pair(side, d.side)})
            {
                EXPECT_NEAR(got.x, expected.x, 1e-5f);
                EXPECT_NEAR(got.y, expected.y, 1e-5f);
                EXPECT_NEAR(got.z, expected.z, 1e-5f);
            }
            const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            // The side that wasn't dragged must still be the exact identity.
            EXPECT_TRUE(std::equal(untouched, untouched + 16, identity));
        }
    }
}

TEST_F(ToolTest, ObjectModeMovesTheActiveObjectAlongTheScreenOrItsOwnAxes)
{
    startTools();
    Object* object = addObject("o", {0});
    chooseItem(button("Navigation Tool"), NavigationTool::OBJECT_ITEM);
    ASSERT_EQ(navigationTool()->getCurrentItem(), NavigationTool::OBJECT_ITEM);
    for (const Move& m : moves)
    {
        // The scene's pose is recorded too, because in this mode the drag must change the object
        // and leave the camera where it is.
        const Pose scene = Pose::ofScene();
        const Pose before = Pose::ofObject(object);
        drag(m.button, m.modifiers, start, m.to);
        expectChange(m, before, Pose::ofObject(object));
        const Pose sceneAfter = Pose::ofScene();
        EXPECT_EQ(sceneAfter.position, scene.position) << m.name;
        EXPECT_FALSE(sceneAfter.turnedFrom(scene)) << m.name;
    }

    // With the scene turned a quarter about y, a drag to the right moves the object along the
    // screen's x, that is along the scene's z, unless the object's own axes are asked for.
    Scene::getInstance()->setRotation(1.5707964f, 0, 1, 0, true);
    float rotation[16];
    Scene::getInstance()->getRotationMatrix(rotation);
    for (bool ownAxes : {false, true})
    {
        objectAxesBox(navigationTool())->setChecked(ownAxes);
        const Vector3D before = object->getPosition();
        drag(Qt::RightButton, Qt::NoModifier, start, start + QPoint(10, 0));
        const Vector3D moved = object->getPosition() - before;
        // Positions are in scene coordinates, so the scene's rotation is applied to get the
        // movement as seen on the screen: a move of 10 along z appears as 10 along x after the
        // quarter turn. With the box checked, the position itself must change by 10 in x.
        const Vector3D seen = ownAxes ? moved : MtrMultVector3D(rotation, moved);
        EXPECT_NEAR(seen.x, 10.0f, 1e-4f) << ownAxes;
        EXPECT_NEAR(seen.y, 0.0f, 1e-4f) << ownAxes;
        EXPECT_NEAR(seen.z, 0.0f, 1e-4f) << ownAxes;
    }
}

TEST_F(ToolTest, ObjectModeWithoutAnObjectChangesNothing)
{
    startTools();
    chooseItem(button("Navigation Tool"), NavigationTool::OBJECT_ITEM);
    const Pose before = Pose::ofScene();
    // Called directly: the mouse handler would not pass events to an unavailable tool.
    for (const Move& m : moves)
    {
        // For a move the changed button is none, and the table's button goes into the held ones.
        QMouseEvent event(QEvent::MouseMove, QPointF(m.to), QPointF(m.to), Qt::NoButton, m.button,
                          m.modifiers);
        navigationTool()->handleMouseMoveEvent(&event);
    }
    const Pose after = Pose::ofScene();
    // Without an object the tool must not fall back to moving the scene.
    EXPECT_EQ(after.position, before.position);
    EXPECT_FALSE(after.turnedFrom(before));
}

TEST_F(ToolTest, StepsFollowTheNavigationUnitOfTheScene)
{
    startTools();
    // Four times the sample scene's size: every pixel is four units.
    addObject("large", {-1200.0f, 1200.0f});
    const Pose before = Pose::ofScene();
    drag(Qt::MiddleButton, Qt::NoModifier, start, start + QPoint(0, 10));
    drag(Qt::RightButton, Qt::NoModifier, start, start + QPoint(3, 0));
    const Vector3D moved = Pose::ofScene().position - before.position;
    // 3 pixels times a unit of 4 gives 12. The middle drag counts double, as in the table: 10
    // pixels down give -20, times 4 is -80.
    EXPECT_FLOAT_EQ(moved.x, 12.0f);
    EXPECT_FLOAT_EQ(moved.z, -80.0f);
}

TEST_F(ToolTest, DragsUseThePreviewRendererWhenTheToolSaysSo)
{
    startTools();
    addObject("o", {0});
    struct Case
    {
        bool usePreview;
        bool configuredPreview;
    };
    // The four combinations of the tool's own choice and the configured one, so that neither can
    // stand in for the other.
    const Case cases[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    RendererManager* manager = RendererManager::getInstance();
    QCheckBox* previewBox =
        static_cast<NavigationConfigurationWidget*>(navigationTool()->getToolConfigurationWidget())
            ->getPreviewRendererCheckBox();
    EXPECT_TRUE(previewBox->isChecked());
    for (const Case& c : cases)
    {
        previewBox->setChecked(c.usePreview);
        EXPECT_EQ(navigationTool()->isPreviewRendererUsed(), c.usePreview);
        Configuration::getInstance()->setPreviewRendererEnabled(c.configuredPreview);
        press(Qt::LeftButton, Qt::NoModifier, start);
        // During the drag the tool's choice wins, even if it switches off a preview that is
        // configured on.
        EXPECT_EQ(manager->isPreviewRendererEnabled(), c.usePreview);
        move(Qt::LeftButton, Qt::NoModifier, start + QPoint(5, 5));
        release(Qt::LeftButton, Qt::NoModifier, start + QPoint(5, 5));
        // The release goes back to the configured state, not simply to off: in the last row the
        // preview is on again.
        EXPECT_EQ(manager->isPreviewRendererEnabled(), c.configuredPreview);
    }
}

TEST_F(ToolTest, TheObjectItemEnablesTheObjectAxesBoxAndKeepsItsMark)
{
    startTools();
    NavigationTool* tool = navigationTool();
    QWidget* settings = tool->getToolConfigurationWidget();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->objectName(), "NavigationConfigurationWidget");
    EXPECT_EQ(settings->windowTitle(), "Navigation Tool Settings");
    EXPECT_EQ(settings->minimumSize(), QSize(240, 120));
    EXPECT_EQ(settings->maximumSize(), QSize(240, 120));
    EXPECT_EQ(tool->getToolCursor()->shape(), Qt::SizeAllCursor);
    QCheckBox* box = objectAxesBox(tool);
    EXPECT_EQ(box->text(), "Use Object Coordinate System");
    EXPECT_FALSE(box->isEnabled());
    chooseItem(button("Navigation Tool"), NavigationTool::OBJECT_ITEM);
    EXPECT_TRUE(box->isEnabled());
    // The mark is set while the box is enabled. Going back to the scene item may only grey it out,
    // so that the choice is still there when the object item returns.
    box->setChecked(true);
    chooseItem(button("Navigation Tool"), NavigationTool::SCENE_ITEM);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(tool->getCurrentItem(), NavigationTool::SCENE_ITEM);
}

TEST_F(ToolTest, EachObjectDragIsOneUndoStepAndCameraMovesAreNone)
{
    startTools();
    Object* object = addObject("o", {0});
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    // In scene mode this is a camera move, which undo doesn't cover.
    drag(Qt::RightButton, Qt::NoModifier, start, start + QPoint(10, 0));
    EXPECT_EQ(stack->count(), 0);

    chooseItem(button("Navigation Tool"), NavigationTool::OBJECT_ITEM);
    const Vector3D before = object->getPosition();
    // Many moves, one step; a press without a move makes none.
    press(Qt::RightButton, Qt::NoModifier, start);
    // Five moves of 2 pixels each between one press and one release have to merge into a single
    // step.
    for (int i = 1; i <= 5; ++i)
    {
        move(Qt::RightButton, Qt::NoModifier, start + QPoint(2 * i, 0));
    }
    release(Qt::RightButton, Qt::NoModifier, start + QPoint(10, 0));
    // Ends where it starts, so there is nothing to undo and no step may appear.
    drag(Qt::LeftButton, Qt::NoModifier, start, start);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), "Move Object");
    EXPECT_NE(object->getPosition(), before);
    stack->undo();
    // Undo restores the position exactly, without rounding left over from the five moves.
    EXPECT_EQ(object->getPosition(), before);

    // A tool key in the middle of a drag still closes its step.
    press(Qt::RightButton, Qt::NoModifier, start);
    move(Qt::RightButton, Qt::NoModifier, start + QPoint(0, 7));
    // No release is sent: switching to another tool has to finish the open step on its own, or the
    // movement would be missing from the history.
    key(Qt::Key_C);
    // The undone step made way for this one.
    ASSERT_EQ(stack->count(), 1);
    // Pushing onto a QUndoStack deletes the undone commands, so the count stays 1, while an index
    // of 1 shows that the new step is done and can be undone.
    EXPECT_EQ(stack->index(), 1);
    EXPECT_NE(object->getPosition(), before);
    stack->undo();
    EXPECT_EQ(object->getPosition(), before);
}

// A second button or a wheel notch in the middle of an object drag cuts no part of it out of the
// history: undo brings the object all the way back, and until then the scene differs from its
// saved state.
TEST_F(ToolTest, AnInterruptedObjectDragIsUndoneCompletely)
{
    startTools();
    Object* object = addObject("o", {0, 1, 2});
    chooseItem(button("Navigation Tool"), NavigationTool::OBJECT_ITEM);
    QUndoStack* stack = EditHistory::getInstance()->getUndoStack();
    // Makes the present state count as the saved one, which isClean compares with from here on.
    stack->setClean();
    float before[16];
    object->getTransformationMatrix(before);
    // Compares the whole transformation matrix exactly, so any leftover shift, scale or turn
    // counts as moved.
    const auto moved = [object, &before]
    {
        float now[16];
        object->getTransformationMatrix(now);
        return !std::equal(now, now + 16, before);
    };
    // Takes the changed button and the held buttons separately, which is needed to describe two
    // buttons that overlap in time.
    const auto send =
        [](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint position)
    {
        QMouseEvent event(type, QPointF(position), QPointF(position), button, buttons,
                          Qt::NoModifier);
        if (type == QEvent::MouseButtonPress)
        {
            DefaultMouseHandler::handleMousePressEvent(&event);
        }
        else if (type == QEvent::MouseButtonRelease)
        {
            DefaultMouseHandler::handleMouseReleaseEvent(&event);
        }
        else
        {
            DefaultMouseHandler::handleMouseMoveEvent(&event);
        }
    };
    // With Control held the notch moves the object, so it makes an edit of its own in the middle
    // of the drag.
    const auto notch = []
    {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        DefaultMouseHandler::handleMouseWheelEvent(&wheel);
    };

    // Right drag; the middle button joins and the right one goes first; a notch in between.
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, start);
    send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, start + QPoint(6, 0));
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::RightButton | Qt::MiddleButton,
         start + QPoint(6, 0));
    notch();
    // The right button is gone from the held set at its own release, while the middle one is still
    // down. The drag goes on, and the next move has the exact state that shifts the object in z.
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::MiddleButton, start + QPoint(6, 0));
    send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(6, 9));
    notch();
    send(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, start + QPoint(6, 14));
    send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, start + QPoint(6, 14));
    ASSERT_TRUE(moved());
    EXPECT_FALSE(stack->isClean());

    // How many steps the sequence makes is left open. What counts is that until the last undo the
    // object differs from its start and the stack isn't clean; a movement outside the history
    // would leave the object displaced after the loop.
    while (stack->canUndo())
    {
        EXPECT_FALSE(stack->isClean());
        EXPECT_TRUE(moved());
        stack->undo();
    }
    EXPECT_FALSE(moved());
    // Clean and unmoved must come together: the stack may report the saved state only when the
    // object is really back in it.
    EXPECT_TRUE(stack->isClean());
}
